// SHA-1 of a byte string, written out as hexadecimal digits. The request
// channel signs every request with it and the backends check the same digest,
// so both sides use this one routine (byte order and digit case included).
// SHA-1 is kept only because the wire format fixes it; nothing new should use
// it for secrets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

using Sha1Digest = std::array<std::uint8_t, 20>;

Sha1Digest Sha1(std::string_view bytes);

enum class HexCase { Upper, Lower };

// 40 hexadecimal digits, two per byte.
std::string Sha1Hex(std::string_view bytes, HexCase hexCase = HexCase::Upper);

// Lower- or upper-case hexadecimal text of any byte sequence.
std::string HexText(const std::uint8_t* bytes, std::size_t count, HexCase hexCase);

}  // namespace common
