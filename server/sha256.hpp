// SHA-256 and HMAC-SHA-256 for the backend's own secrets: authorization
// tokens are stored as SHA-256 hashes and derived with HMAC from a server
// secret. (The wire's SHA-1 lives in common/; it is not used for secrets.)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);
std::string HmacSha256Hex(std::string_view key, std::string_view message);

}  // namespace server
