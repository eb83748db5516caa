// LmDebug: writes a line wrapped in a colour tag with the calling script,
// method and line appended, for reading in a rich-text console.
#pragma once

#include <string>
#include <string_view>

#include "common/color.hpp"

namespace support {

using LmColor = common::Color;
// The two colours the game logs in.
inline constexpr LmColor kLmMagenta{1, 0, 1, 1};
inline constexpr LmColor kLmGreen{0, 1, 0, 1};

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
