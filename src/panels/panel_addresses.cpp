/*
 * Escapes an address byte by byte against a list of permitted characters.
 */
#include "panels/panel_addresses.hpp"

#include <cstdio>
#include <string_view>

namespace panels {

std::string EscapeUri(const std::string& address) {
    // The percent sign is on the list, so an existing %20 is not escaped again.
    static constexpr std::string_view kAllowed =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/?#[]@!$&'()*+,;=%";
    std::string out;
    out.reserve(address.size());
    for (unsigned char c : address) {
        if (kAllowed.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            // Holds the percent sign, two hex digits and the closing zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace panels
