// Figures read from a backend's reply. Everything a backend sends is outside
// input: a figure is taken only when it is finite and inside the range its
// caller gives, so NaN, infinity and amounts no real account holds never
// reach the arithmetic, the screen or an upload. Callers treat a refused
// figure like a missing key.
#pragma once

#include <optional>

#include "common/json.hpp"

namespace common {

// The largest amount of anything the game takes from a backend: coins,
// dollars, fruits, one prize. A trillion is far above any real account, and
// two such amounts in millionths still add inside 64 bits.
inline constexpr double kMaxAmount = 1e12;

// A JSON number, or a text that is one number in full ("12.5", "-3", "1e3");
// nullopt for anything else, for NaN and for the infinities.
std::optional<double> ReadFinite(const Json& value);
// As ReadFinite, and within [lo, hi].
std::optional<double> ReadInRange(const Json& value, double lo, double hi);
// An amount of [0, kMaxAmount].
inline std::optional<double> ReadAmount(const Json& value) { return ReadInRange(value, 0, kMaxAmount); }

}  // namespace common
