/*
 * Lists and reads the level texts found under the asset roots. LevelSource::Default hands out the
 * two functions together, and each call looks at the disk again.
 */
#include "board/level_source.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/paths.hpp"

namespace BubblesCore {
namespace {

std::vector<std::string> ListShippedLevels() {
    // Numbered files only: a stray "notes.txt" must never be drawn as a level.
    std::set<long long> numbers;
    std::error_code ec;
    for (const auto& root : common::Paths::AssetRoots()) {
        const std::filesystem::path dir = std::filesystem::path(root) / "Levels";
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file(ec) || entry.path().extension() != ".txt") continue;
            const std::string stem = entry.path().stem().string();
            // At most nine digits, so stoll below cannot overflow.
            if (stem.empty() || stem.size() > 9 || !std::all_of(stem.begin(), stem.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) continue;
            // "007" would be listed as "7", a name that does not lead back to its file.
            if (stem.size() > 1 && stem[0] == '0') continue;
            numbers.insert(std::stoll(stem));
        }
    }
    std::vector<std::string> names;
    for (long long n : numbers) names.push_back(std::to_string(n));
    return names;
}

// Takes the path without its extension. A file that is missing or cannot be opened gives nullopt,
// while an empty one gives an empty string.
std::optional<std::string> ReadShippedText(const std::string& resourcePath) {
    const std::string file = common::Paths::FindAsset(resourcePath + ".txt");
    if (file.empty()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

LevelSource LevelSource::Default() { return LevelSource{ListShippedLevels, ReadShippedText}; }

}  // namespace BubblesCore
