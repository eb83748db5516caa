// The engine layer; its modules live beside this file.
namespace engine {}
