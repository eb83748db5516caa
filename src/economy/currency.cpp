#include "economy/currency.hpp"

#include <algorithm>
#include <cmath>

#include "common/reply_number.hpp"

namespace economy {

Micros ToMicros(double amount) {
    const double scaled = amount * static_cast<double>(kMicrosPerUnit);
    if (std::isnan(scaled)) return 0;
    if (scaled >= static_cast<double>(kMaxMicros)) return kMaxMicros;
    if (scaled <= -static_cast<double>(kMaxMicros)) return -kMaxMicros;
    return static_cast<Micros>(std::llround(scaled));
}

double FromMicros(Micros micros) { return static_cast<double>(micros) / static_cast<double>(kMicrosPerUnit); }

Micros AddClamped(Micros a, Micros b) {
    // Either side may come from outside the range (a caller's own figure):
    // bring both in first, so the sum itself cannot overflow.
    a = std::clamp(a, -kMaxMicros, kMaxMicros);
    b = std::clamp(b, -kMaxMicros, kMaxMicros);
    return std::clamp(a + b, -kMaxMicros, kMaxMicros);
}

bool ParseMicros(const std::string& text, Micros& out) {
    if (text.empty()) return false;
    constexpr Micros kMaxWhole = kMaxMicros / kMicrosPerUnit;
    // Exact for plain decimals ("12.345678"): whole and fraction apart, so
    // "0.01" is 10000 millionths and not the nearest double times a million.
    std::size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    Micros whole = 0;
    Micros fraction = 0;
    int fractionDigits = 0;
    bool digits = false;
    bool plain = true;
    for (; i < text.size() && plain; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (fractionDigits == 0) {
                whole = whole * 10 + (c - '0');
                if (whole > kMaxWhole) return false;  // and never past 64 bits
            } else if (fractionDigits <= 6) {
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
        int shown = fractionDigits == 0 ? 0 : std::min(fractionDigits - 1, 6);
        for (int k = shown; k < 6; ++k) fraction *= 10;
        const Micros value = whole * kMicrosPerUnit + fraction;
        if (value > kMaxMicros) return false;
        out = negative ? -value : value;
        return true;
    }
    // Exponent notation ("1e3"): through a double.
    const auto d = common::ReadFinite(common::Json(text));
    if (!d || std::fabs(*d) * static_cast<double>(kMicrosPerUnit) > static_cast<double>(kMaxMicros)) return false;
    out = ToMicros(*d);
    return true;
}

Currency::Currency(float startCurrency, CurrencyType type) : cType(type), m_micros(ToMicros(startCurrency)) {}

void Currency::AddCurrency(float increment) { AddMicros(ToMicros(increment)); }

void Currency::ChangeCurrency(float amount) { m_micros = ToMicros(amount); }

}  // namespace economy
