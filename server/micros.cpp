/*
 * Turns decimal text and doubles into whole millionths and back, and does the overflow-checked
 * arithmetic on them. A double is first printed as decimal text and then takes the same path as
 * any other text, so both round alike. Parse splits the text into a digit string and a power of
 * ten, and UnitsOf scales and rounds these with integers alone. Parse and TryFromDouble return
 * false on bad input and leave the output untouched, while FromDouble and the arithmetic throw.
 */
#include "server/micros.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace server {
namespace {

constexpr std::int64_t kMaxUnits = INT64_MAX;

// value = digits x 10^exponent (digits without leading zeros), rounded to
// whole units, halves away from zero; false when out of range.
bool UnitsOf(std::string_view digits, std::int64_t exponent, bool negative, std::int64_t& out) {
    // "0.0000015" arrives as digits "15" and exponent -7, so shift is -1: the 5 is dropped, 1 is
    // kept and rounding up gives 2 units.
    std::int64_t shift = exponent + 6;  // units = digits x 10^shift
    std::size_t kept = digits.size();
    bool roundUp = false;
    if (shift < 0) {
        // Capped at one more than the digit count, which marks a value below a tenth of a unit.
        // "5" with shift -1 drops one digit and rounds to 1; with shift -2 it gives 0.
        std::size_t drop = std::size_t(std::min<std::int64_t>(-shift, std::int64_t(digits.size()) + 1));
        kept = drop > digits.size() ? 0 : digits.size() - drop;
        roundUp = drop <= digits.size() && digits[kept] >= '5';
        shift = 0;
    }
    std::uint64_t units = 0;
    auto push = [&units](unsigned digit) {
        // Tested before multiplying, so units never passes kMaxUnits.
        if (units > (std::uint64_t(kMaxUnits) - digit) / 10) return false;
        units = units * 10 + digit;
        return true;
    };
    for (std::size_t i = 0; i < kept; ++i)
        if (!push(unsigned(digits[i] - '0'))) return false;
    // A huge exponent ends early, as push fails by the 19th zero.
    for (std::int64_t i = 0; i < shift && units != 0; ++i)
        if (!push(0)) return false;
    if (roundUp) {
        if (units >= std::uint64_t(kMaxUnits)) return false;
        ++units;
    }
    out = negative ? -std::int64_t(units) : std::int64_t(units);
    return true;
}

[[noreturn]] void Overflowed(const char* what) {
    throw std::overflow_error(std::string("amount out of range in ") + what);
}

}  // namespace

bool Micros::Parse(std::string_view text, Micros& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::string digits;
    std::int64_t exponent = 0;
    bool sawDigit = false, sawPoint = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            sawDigit = true;
            digits.push_back(c);
            if (sawPoint) --exponent;
        } else if (c == '.' && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
    }
    if (!sawDigit) return false;
    // For all zeros the search returns npos, and min turns that into erasing the whole string.
    digits.erase(0, std::min(digits.size(), digits.find_first_not_of('0')));
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') return false;
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) expNegative = text[i++] == '-';
        std::int64_t e = 0;
        auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), e);
        // from_chars takes a minus sign itself, so "1e+-5" must be refused here. With nothing
        // after the "e", ec is already set and text[i] is not read.
        if (ec != std::errc() || end != text.data() + text.size() || text[i] == '-' || text[i] == '+')
            return false;
        if (e > 100000) e = 100000;  // far beyond any range; keeps the arithmetic small
        exponent += expNegative ? -e : e;
    }
    if (digits.empty()) {
        out = Micros{};
        return true;
    }
    std::int64_t units = 0;
    if (!UnitsOf(digits, exponent, negative, units)) return false;
    out = Micros{units};
    return true;
}

bool Micros::TryFromDouble(double value, Micros& out) {
    if (!std::isfinite(value)) return false;
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return false;
    return Parse(std::string_view(buffer, std::size_t(end - buffer)), out);
}

Micros Micros::FromDouble(double value) {
    Micros out;
    if (!TryFromDouble(value, out)) throw std::range_error("amount is not a finite number in range");
    return out;
}

std::string Micros::Text() const {
    // Negated as unsigned because INT64_MIN has no positive int64 counterpart.
    std::uint64_t magnitude = units < 0 ? 0 - std::uint64_t(units) : std::uint64_t(units);
    std::string text = (units < 0 ? "-" : "") + std::to_string(magnitude / kPerWhole);
    std::uint64_t fraction = magnitude % kPerWhole;
    if (fraction == 0) return text;
    std::string digits = std::to_string(fraction);
    // A fraction of 10000 is padded to "010000", then trimmed to "01".
    digits.insert(0, 6 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    return text + "." + digits;
}

Micros& Micros::operator+=(Micros other) {
    if (__builtin_add_overflow(units, other.units, &units)) Overflowed("a sum");
    return *this;
}

Micros& Micros::operator-=(Micros other) {
    if (__builtin_sub_overflow(units, other.units, &units)) Overflowed("a difference");
    return *this;
}

// The factor is a plain count, not an amount in millionths.
Micros Micros::Times(std::int64_t factor) const {
    Micros out;
    if (__builtin_mul_overflow(units, factor, &out.units)) Overflowed("a product");
    return out;
}

}  // namespace server
