#include "common/number_format.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace common {

double RoundAwayFromZero(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Work on the decimal text of the value so that 0.125 rounds as written.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals + 6, std::fabs(value));
    double magnitude = std::strtod(buf, nullptr) * scale;
    // 1.005 at two places is read back from 1.00500000 and scales to just under 100.5; the 1e-9
    // lifts it over, giving 101 and so 1.01.
    magnitude = std::floor(magnitude + 0.5 + 1e-9);
    return std::copysign(magnitude / scale, value);
}

std::string FormatN0(double value) {
    const double rounded = RoundAwayFromZero(value, 0);
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(rounded));
    std::string plain = digits;
    std::string out;
    const int n = static_cast<int>(plain.size());
    for (int i = 0; i < n; ++i) {
        out += plain[i];
        // Digits still to come: in 1234567 a comma goes in where 6 and 3 are left.
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    // A small negative such as -0.2 rounds to -0.0, which is not below 0, so it gets no sign.
    if (rounded < 0 && out != "0") out.insert(out.begin(), '-');
    return out;
}

std::string FormatFixed(double value, int decimals) {
    const double rounded = RoundAwayFromZero(value, decimals);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    std::string out = buf;
    if (out.size() > 1 && out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, 1);  // no "-0.00"
    return out;
}

std::string FormatMoney(double value) {
    std::string out = FormatFixed(value, 2);
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        // 2.00 is down to "2." here; the loop stopped at the point, so 100.00 keeps its whole
        // zeros.
        if (out.back() == '.') out.pop_back();
    }
    if (out == "-0") out = "0";
    return out;
}

std::string FormatDollars(double value) {
    std::string digits = FormatFixed(value, 2);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    const std::size_t point = digits.find('.');
    for (std::size_t i = point == std::string::npos ? digits.size() : point; i > 3 && std::isdigit(static_cast<unsigned char>(digits[i - 4])); i -= 3)
        digits.insert(i - 3, ",");
    return (negative ? "-$" : "$") + digits;
}

std::string FloatText(float value) {
    // A float's own precision, seven significant digits, in the general form:
    // round figures stay plain below ten million ("100000", never "1e+05"),
    // and a float sum such as 0.1f + 0.2f reads "0.3".
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string DoubleText(double value) {
    char buf[32];
    // to_chars writes no terminating zero, so the length comes from res.ptr.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

}  // namespace common
