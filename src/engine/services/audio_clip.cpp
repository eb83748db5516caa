/*
 * Works out how long a sound file plays from a few header fields. The whole file is read into
 * memory once and offered to the WAV parser, then, if that one declines, to the Ogg parser. Both
 * return false for data they do not recognise and write the length only on success. Multi-byte
 * fields are put together byte by byte as little-endian numbers, so the result depends on neither
 * the host's byte order nor alignment.
 */
#include "engine/services/audio_clip.hpp"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace engine {

namespace {

std::uint32_t ReadU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t ReadU64(const unsigned char* p) {
    return static_cast<std::uint64_t>(ReadU32(p)) |
           static_cast<std::uint64_t>(ReadU32(p + 4)) << 32;
}

// Walks the chunks that follow the 12-byte file header. The format chunk has to come before the
// data chunk, since its byte rate is the divisor: 88200 data bytes at 44100 bytes per second give
// 2 seconds.
bool WavLength(const std::vector<unsigned char>& data, float& length) {
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
        std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    std::uint32_t byteRate = 0;
    std::size_t at = 12;
    while (at + 8 <= data.size()) {
        const unsigned char* chunk = data.data() + at;
        const std::uint32_t size = ReadU32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= data.size()) {
            byteRate = ReadU32(chunk + 8 + 8);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (byteRate == 0) {
                return false;
            }
            // A streamed WAV may claim more data than the file holds.
            const std::size_t available = data.size() - (at + 8);
            const std::size_t bytes = std::min<std::size_t>(size, available);
            length = static_cast<float>(static_cast<double>(bytes) / byteRate);
            return true;
        }
        // An odd size is followed by one pad byte: size 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + static_cast<std::size_t>(size) + (size & 1u);  // chunks are word-aligned
    }
    return false;
}

// Ogg Vorbis: the sample rate is in the identification header of the first
// page, the total sample count is the granule position of the last page.
bool OggLength(const std::vector<unsigned char>& data, float& length) {
    if (data.size() < 28 || std::memcmp(data.data(), "OggS", 4) != 0) {
        return false;
    }
    // Byte 26 counts the entries of the page's segment table, and the packet starts after that
    // table: at 28 with one entry.
    const std::size_t packet = 27 + static_cast<std::size_t>(data[26]);
    if (packet + 16 > data.size() || data[packet] != 0x01 ||
        std::memcmp(data.data() + packet + 1, "vorbis", 6) != 0) {
        return false;
    }
    const std::uint32_t rate = ReadU32(data.data() + packet + 12);
    if (rate == 0) {
        return false;
    }
    // Going backwards makes the first match the last page. Starting 14 bytes before the end leaves
    // room for the 8-byte granule at offset 6, and the size check above keeps the subtraction from
    // wrapping.
    for (std::size_t at = data.size() - 14; at > 0; --at) {
        if (std::memcmp(data.data() + at, "OggS", 4) == 0 && data[at + 4] == 0) {
            const std::uint64_t granule = ReadU64(data.data() + at + 6);
            length = static_cast<float>(static_cast<double>(granule) / rate);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ReadAudioFileLength(const std::string& path, float& lengthSeconds) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return WavLength(data, lengthSeconds) || OggLength(data, lengthSeconds);
}

std::string AudioClipNameFromPath(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

}  // namespace engine
