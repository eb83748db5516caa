/*
 * Builds a rich-text log line by wrapping the message and its optional origin in one colour tag,
 * then hands it to the info log.
 */
#include "support/lm_debug.hpp"

#include <cmath>
#include <cstdio>

#include "common/log.hpp"

namespace support {
namespace {
int Channel(float v) {
    // Adding 0.5 before the floor rounds half up: 0.5 gives 127.5, then 128, printed as 80.
    const int c = static_cast<int>(std::floor(v * 255.0f + 0.5f));
    return c < 0 ? 0 : (c > 255 ? 255 : c);
}
}  // namespace

std::string LmDebug::ColorToHex(LmColor colour) {
    // Room for "#", six digits and the closing zero. It suffices because Channel clamps to 0..255,
    // two hex digits each.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", Channel(colour.r), Channel(colour.g),
                  Channel(colour.b));
    return buf;
}

std::string LmDebug::Compose(std::string_view s, LmColor colour, std::string_view scriptname,
                             std::string_view method, int line) {
    std::string out = "<color=" + ColorToHex(colour) + ">";
    out += s;
    if (!scriptname.empty()) out += std::string("    ---    script:") + std::string(scriptname);
    if (!method.empty()) out += std::string("    ---    method:") + std::string(method);
    // Only -1 means no line; 0 is printed.
    if (line != -1) out += "    ---    line:" + std::to_string(line);
    out += "</color>";
    return out;
}

void LmDebug::Log(std::string_view s, LmColor colour, std::string_view scriptname,
                  std::string_view method, int line) {
    common::LogInfo(Compose(s, colour, scriptname, method, line));
}

}  // namespace support
