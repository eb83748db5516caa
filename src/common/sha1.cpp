/*
 * Computes SHA-1 by running each 64-byte block through ProcessBlock, which updates five chained
 * 32-bit words in place, and then writes those words out as bytes or hex digits. Full blocks are
 * read straight from the input; only the remainder is copied, into a padded tail. Words are built
 * and written by shifts, so the result does not depend on the machine's byte order.
 */
#include "common/sha1.hpp"

#include <cstring>

namespace common {
namespace {

// Needs bits from 1 to 31, since shifting a 32-bit value by 32 is undefined; the callers pass 1, 5
// and 30.
std::uint32_t Rotl(std::uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

void ProcessBlock(const std::uint8_t* block, std::uint32_t h[5]) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        // Big-endian load: the first byte becomes the highest. The casts come before the shifts
        // because a byte would otherwise promote to signed int.
        w[i] = (std::uint32_t(block[i * 4]) << 24) | (std::uint32_t(block[i * 4 + 1]) << 16) |
               (std::uint32_t(block[i * 4 + 2]) << 8) | std::uint32_t(block[i * 4 + 3]);
    }
    for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        // Unsigned addition wraps modulo 2^32, as the algorithm requires.
        std::uint32_t temp = Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = temp;
    }
    // Adding to the previous state, not replacing it, chains the blocks, so they must be processed
    // in order.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

}  // namespace

Sha1Digest Sha1(std::string_view bytes) {
    std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t length = bytes.size();

    std::size_t offset = 0;
    for (; offset + 64 <= length; offset += 64) ProcessBlock(data + offset, h);

    // Tail: the remaining bytes, the 0x80 marker, zero padding and the bit
    // length in the last eight bytes; one or two blocks.
    std::uint8_t tail[128] = {};
    // Between 0 and 63. A 64-byte input leaves 0 and still gets a tail block holding only padding
    // and length.
    std::size_t rest = length - offset;
    // An empty view may have a null data pointer, which memcpy must not receive.
    if (rest > 0) std::memcpy(tail, data + offset, rest);
    tail[rest] = 0x80;
    // 55 remaining bytes need 55 + 1 + 8 = 64 and fit one block; 56 need 65 and take two.
    std::size_t tailBlocks = rest + 1 + 8 <= 64 ? 1 : 2;
    std::uint64_t bitLength = std::uint64_t(length) * 8u;
    // Stored big-endian from the end backwards: three input bytes give 24 bits, so the last byte
    // is 24 and the seven before it are 0.
    for (int i = 0; i < 8; ++i)
        tail[tailBlocks * 64 - 1 - i] = std::uint8_t(bitLength >> (8 * i));
    for (std::size_t i = 0; i < tailBlocks; ++i) ProcessBlock(tail + i * 64, h);

    Sha1Digest digest{};
    for (int i = 0; i < 5; ++i) {
        digest[i * 4] = std::uint8_t(h[i] >> 24);
        digest[i * 4 + 1] = std::uint8_t(h[i] >> 16);
        digest[i * 4 + 2] = std::uint8_t(h[i] >> 8);
        digest[i * 4 + 3] = std::uint8_t(h[i]);
    }
    return digest;
}

std::string HexText(const std::uint8_t* bytes, std::size_t count, HexCase hexCase) {
    const char* digits = hexCase == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

std::string Sha1Hex(std::string_view bytes, HexCase hexCase) {
    Sha1Digest digest = Sha1(bytes);
    return HexText(digest.data(), digest.size(), hexCase);
}

}  // namespace common
