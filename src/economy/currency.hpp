// Balances. The shown figures are floats (the top bar and the panels take
// floats), but a balance is kept as a whole count of millionths so that
// awards add exactly: a thousand $0.01 awards make $10, never $9.99.
// Coins use the same store; the game never awards fractional coins, but the
// backend's coin rates are floats and nothing is lost either way.
#pragma once

#include <cstdint>
#include <string>

#include "common/reply_number.hpp"

namespace economy {

enum class CurrencyType : int { none = 0, money = 1, chip = 2 };

// Whole millionths of a unit.
using Micros = std::int64_t;
inline constexpr Micros kMicrosPerUnit = 1'000'000;
// Every balance and amount stays within ±kMaxMicros (a trillion units, the
// most the game takes from a backend): the sum of two such figures cannot
// leave 64 bits, and each sum is brought back into the range.
inline constexpr Micros kMaxMicros = static_cast<Micros>(common::kMaxAmount) * kMicrosPerUnit;

// A float amount as whole millionths, rounded to the nearest (the float 0.01f
// is 0.00999999977..., which must count as one cent); held to ±kMaxMicros,
// and 0 for NaN.
Micros ToMicros(double amount);
double FromMicros(Micros micros);
// `a` + `b`, held to ±kMaxMicros.
Micros AddClamped(Micros a, Micros b);
// Reads a decimal text ("12.5", "0.01", "1e3") as millionths; false when it
// is not a number or lies outside ±kMaxMicros.
bool ParseMicros(const std::string& text, Micros& out);

class Currency {
public:
    Currency() = default;
    Currency(float startCurrency, CurrencyType type);

    CurrencyType cType = CurrencyType::none;

    // The balance as the game shows it.
    float CurrentCurrency() const { return static_cast<float>(FromMicros(m_micros)); }
    // The exact balance.
    Micros CurrentMicros() const { return m_micros; }

    void AddCurrency(float increment);
    void ChangeCurrency(float amount);
    void AddMicros(Micros increment) { m_micros = AddClamped(m_micros, increment); }
    void ChangeMicros(Micros amount) { m_micros = AddClamped(amount, 0); }

private:
    Micros m_micros = 0;
};

}  // namespace economy
