// Money and coin amounts as the backend keeps, adds and compares them: whole
// millionths (of a dollar, of a coin) in a signed 64-bit count. Binary
// floating point cannot hold 0.01 exactly, and the store pays real money, so
// only the edges convert: configuration figures and report texts come in
// through FromDouble / Parse, the wire and the pages get ToDouble, which is
// the same number the game always received.
//
// Conversions round to the nearest millionth, halves away from zero. Sums that
// leave the range (about ±9.2 trillion whole units) throw std::overflow_error
// rather than wrap: inside a storage transaction that refuses the request.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

struct Micros {
    static constexpr std::int64_t kPerWhole = 1'000'000;

    std::int64_t units = 0;

    static constexpr Micros Units(std::int64_t units) { return Micros{units}; }
    static constexpr Micros Whole(std::int64_t whole) { return Micros{whole * kPerWhole}; }

    // The decimal a double prints as (its shortest round-trip form), to the
    // nearest millionth: FromDouble(0.07) is exactly 70000 units. False for
    // NaN, infinities and values out of range.
    static bool TryFromDouble(double value, Micros& out);
    // As TryFromDouble; throws std::range_error where that returns false.
    static Micros FromDouble(double value);
    // Decimal text: "90", "0.01", "-1.5", "2e-2", "+3". Nothing else around it.
    static bool Parse(std::string_view text, Micros& out);

    double ToDouble() const { return double(units) / double(kPerWhole); }
    // Whole units, the fraction dropped (toward zero): ball and fruit counts.
    std::int64_t WholePart() const { return units / kPerWhole; }
    // Exact decimal text, no trailing zeros: "0.01", "90", "-1.5".
    std::string Text() const;

    friend constexpr auto operator<=>(Micros, Micros) = default;
    Micros& operator+=(Micros other);
    Micros& operator-=(Micros other);
    friend Micros operator+(Micros a, Micros b) { return a += b; }
    friend Micros operator-(Micros a, Micros b) { return a -= b; }
    Micros Times(std::int64_t factor) const;
};

}  // namespace server
