/*
 * Turns URL-encoded text into an argument map and encodes single values for use in such text.
 * ParseForm cuts at "&" and "=" while the text is still encoded and decodes the parts afterwards,
 * so an escaped %26 or %3D stays inside its value.
 */
#include "server/form.hpp"

namespace server {
namespace {

// Gives -1 for a character that is no hex digit, which UrlDecode uses as its test.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // "%4a" gives 4 * 16 + 10 = 74, the letter J. A cut or non-hex escape such as "%4" or
            // "%zz" is kept as written.
            out.push_back(char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string UrlEncode(std::string_view text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned, so that c >> 4 stays within 0 to 15: byte 0xE9 becomes "%E9".
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

common::RequestArgs ParseForm(std::string_view text) {
    common::RequestArgs args;
    while (!text.empty()) {
        std::size_t amp = text.find('&');
        std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (pair.empty()) continue;
        std::size_t eq = pair.find('=');
        std::string key = UrlDecode(pair.substr(0, eq));
        // A key without "=" is kept, with an empty value.
        std::string value = eq == std::string_view::npos ? "" : UrlDecode(pair.substr(eq + 1));
        args.emplace(std::move(key), std::move(value));
    }
    return args;
}

}  // namespace server
