// Where level chunks come from: the list of available level numbers and the
// text of one level resource ("Levels/12"). The game installs its own; the
// default reads "Levels/N.txt" from the asset roots, so tools and tests can
// use the shipped chunks.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace BubblesCore {

struct LevelSource {
    // Level numbers as text ("1", "2", …); empty when nothing can be listed.
    std::function<std::vector<std::string>()> listLevels;
    // The text of a resource path such as "Levels/12", or nothing.
    std::function<std::optional<std::string>(const std::string& resourcePath)> readText;

    static LevelSource Default();
};

}  // namespace BubblesCore
