/*
 * Replaces the five characters that carry meaning in HTML text and quoted attributes, in one pass,
 * so an ampersand it writes is not escaped again.
 */
#include "server/html.hpp"

namespace server {

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace server
