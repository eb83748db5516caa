#include "common/log_excerpt.hpp"

namespace common {

std::string LogExcerpt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t cut = limit;
    // Back off over continuation bytes to the start of the sequence they
    // belong to, then drop that sequence too: it does not fit whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    std::string out(text.substr(0, cut));
    out += "\xE2\x80\xA6 (" + std::to_string(text.size()) + " bytes in all)";
    return out;
}

}  // namespace common
