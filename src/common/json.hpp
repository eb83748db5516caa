// JSON as the game reads and writes it: nlohmann's ordered_json, which keeps
// member order as written (the game relies on it when it walks a reply).
#pragma once

#include <nlohmann/json.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace common {

using Json = nlohmann::ordered_json;

// The "text form" of a value as the game shows or stores it: a string is its
// own text, a whole number its decimal digits, a fraction the shortest text
// that reads back to the same double, true/false, null as the empty string,
// objects and arrays as compact JSON.
std::string TextForm(const Json& value);

// Documents nested deeper than this are refused.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Parses without throwing, in time linear in the text: false (and a reason)
// on malformed text, a number too large for a double, or nesting deeper than
// kMaxJsonDepth. Every reader of outside JSON goes through here.
bool TryParseJson(std::string_view text, Json& out, std::string* error = nullptr);

}  // namespace common
