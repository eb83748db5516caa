// LmDebug: writes a line wrapped in a colour tag with the calling script,
// method and line appended, for reading in a rich-text console.
#pragma once

#include <string>
#include <string_view>

namespace support {

struct LmColor {
    float r = 1, g = 1, b = 1, a = 1;
    static constexpr LmColor magenta() { return {1, 0, 1, 1}; }
    static constexpr LmColor green() { return {0, 1, 0, 1}; }
};

class LmDebug {
public:
    static void Log(std::string_view s, LmColor colour, std::string_view scriptname = "",
                    std::string_view method = "", int line = -1);
    // The line Log writes, without writing it.
    static std::string Compose(std::string_view s, LmColor colour, std::string_view scriptname,
                               std::string_view method, int line);
    // "#RRGGBB", each channel times 255 rounded to the nearest (half up).
    static std::string ColorToHex(LmColor colour);
};

}  // namespace support
