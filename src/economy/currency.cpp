/*
 * Converts amounts between floating point, decimal text and whole millionths, and keeps balances
 * in millionths. Float amounts pass through ToMicros before they reach a balance, so rounding
 * happens once per amount and the sums are integer sums. ParseMicros reads plain decimals digit by
 * digit and turns to strtod for other notations.
 */
#include "economy/currency.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace economy {

Micros ToMicros(double amount) {
    const double scaled = amount * static_cast<double>(kMicrosPerUnit);
    // Just below the 64-bit maximum of about 9.22e18, so llround stays in range. Larger finite
    // amounts clamp to the type's ends, while infinities and NaN become 0.
    constexpr double kLimit = 9.0e18;
    if (!std::isfinite(scaled)) return 0;
    if (scaled >= kLimit) return std::numeric_limits<Micros>::max();
    if (scaled <= -kLimit) return std::numeric_limits<Micros>::min();
    return static_cast<Micros>(std::llround(scaled));
}

double FromMicros(Micros micros) { return static_cast<double>(micros) / static_cast<double>(kMicrosPerUnit); }

bool ParseMicros(const std::string& text, Micros& out) {
    if (text.empty()) return false;
    // Exact for plain decimals ("12.345678"): whole and fraction apart, so
    // "0.01" is 10000 millionths and not the nearest double times a million.
    std::size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    Micros whole = 0;
    Micros fraction = 0;
    // Zero until the point is seen, then one more than the number of fraction digits read: "12.5"
    // ends with 2.
    int fractionDigits = 0;
    bool digits = false;
    bool plain = true;
    for (; i < text.size() && plain; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (fractionDigits == 0 && (whole > 9'000'000'000'000LL)) return false;
            if (fractionDigits == 0) whole = whole * 10 + (c - '0');
            else if (fractionDigits <= 6) {
                fraction = fraction * 10 + (c - '0');
                ++fractionDigits;
            } else ++fractionDigits;  // beyond millionths: dropped below
        } else if (c == '.' && fractionDigits == 0) {
            fractionDigits = 1;
        } else {
            plain = false;
        }
    }
    if (plain && digits) {
        // Scales the fraction up to six places: in "12.5" one digit is shown, so 5 becomes 500000
        // and the value 12500000. Digits past the sixth are cut off, not rounded.
        int shown = fractionDigits == 0 ? 0 : std::min(fractionDigits - 1, 6);
        for (int k = shown; k < 6; ++k) fraction *= 10;
        const Micros value = whole * kMicrosPerUnit + fraction;
        out = negative ? -value : value;
        return true;
    }
    // Exponent notation and the like: through a double.
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so a second point or trailing letters fail here, and out
    // keeps its old value.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(d)) return false;
    // 9.0e12 units are 9.0e18 millionths, where ToMicros starts to clamp; such text is reported as
    // a failure instead.
    if (std::fabs(d) >= 9.0e12) return false;
    out = ToMicros(d);
    return true;
}

Currency::Currency(float startCurrency, CurrencyType type) : cType(type), m_micros(ToMicros(startCurrency)) {}

// The increment is rounded before it is added: 0.01f counts as 10000, so a thousand of them add
// exactly 10000000.
void Currency::AddCurrency(float increment) { m_micros += ToMicros(increment); }

void Currency::ChangeCurrency(float amount) { m_micros = ToMicros(amount); }

}  // namespace economy
