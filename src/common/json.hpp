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

// Adds a member at the end of `object` (an object) without looking for the
// key first. `object[key] = v` searches the members one by one, so building an
// object of n members that way costs O(n²); copying from another object, or
// from a map, whose keys are already unique, goes through here instead.
void AppendMember(Json& object, std::string key, Json value);

// How many entries of a list from outside to read: all of `list` (an array
// or object) up to `max`, else `max`, with a warning naming `what` that the
// rest is left out. Every entry costs work (a card, a row, a draw), so each
// list a backend sends is read up to a bound far above real use.
std::size_t EntriesToRead(const Json& list, std::size_t max, std::string_view what);

// Documents nested deeper than this are refused.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Parses without throwing, in time linear in the text: false (and a reason)
// on malformed text, a number too large for a double, or nesting deeper than
// kMaxJsonDepth. Every reader of outside JSON goes through here.
bool TryParseJson(std::string_view text, Json& out, std::string* error = nullptr);

}  // namespace common
