// Runs one bubbles-sim scenario: the board's events as JSON lines on `out`,
// then 0; or {"error": "..."} and 1 when the scenario or a chunk is bad.
// `name` (the file, if any) starts the error when the scenario is no JSON object.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace BubblesSim {

int RunScenario(std::string_view text, std::ostream& out, std::string_view name = {});

// `text` as a JSON string, for error lines.
std::string QuotedJson(const std::string& text);

}  // namespace BubblesSim
