// Number texts the game shows and sends.
//  - FormatN0: whole number with thousands separators, "1,234,567" (half away from zero).
//  - FormatMoney: "0.##", at most two decimals, no trailing zeros ("1.5", "2", "0.07").
//  - FormatDollars: dollars as a player reads them, "$1,234.50", "$0.01".
//  - FloatText: a 32-bit float's general form with up to seven significant
//    digits ("0.1", "3", "100000", "1234567", "1e+07"), the default float
//    text wherever a float is shown or travels as text.
//  - DoubleText: the shortest text that reads back to the same double.
#pragma once

#include <string>

namespace common {

std::string FormatN0(double value);
std::string FormatMoney(double value);
std::string FormatDollars(double value);
std::string FormatFixed(double value, int decimals);  // "F2": always `decimals` digits
std::string FloatText(float value);
std::string DoubleText(double value);

// Rounds half away from zero to `decimals` places (the way the shown texts round).
double RoundAwayFromZero(double value, int decimals);

}  // namespace common
