/*
 * Reads 64-bit integers back from their stored decimal text.
 */
#include "support/local_storage.hpp"

#include <charconv>

namespace support {

std::int64_t LocalStorage::GetLong(const std::string& key, std::int64_t defaultValue) {
    if (!HasKey(key)) return defaultValue;
    const std::string text = GetString(key, "");
    std::int64_t value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must parse: "12x" stops at the x and an overflowing number sets ec, so both
    // give the default.
    if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size())
        return defaultValue;
    return value;
}

}  // namespace support
