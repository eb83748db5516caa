// The support services layer; its modules live beside this file.
namespace support {}
