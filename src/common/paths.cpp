#include "common/paths.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <mutex>

namespace common {
namespace {

struct PathState {
    std::mutex mutex;
    std::string dataDir;
    bool dataDirMade = false;
    std::vector<std::string> assetRoots;
    // Kept apart from the list being empty, so roots explicitly set to none are not replaced by
    // the built-in ones.
    bool rootsSet = false;
};

PathState& State() {
    static PathState s;
    return s;
}

std::vector<std::string> BuiltInRoots() {
    std::vector<std::string> roots;
    // Order is priority for FindAsset, and the last root is the one PackagedDir returns.
    if (const char* env = std::getenv("VEXEL_ASSETS_DIR"); env && *env) roots.emplace_back(env);
    roots.emplace_back(VEXEL_GENERATED_ASSETS_DIR);
    roots.emplace_back(VEXEL_ASSETS_DIR);
    return roots;
}

}  // namespace

std::string Paths::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/vexel-bubbles";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/vexel-bubbles";
}

void Paths::SetDataDir(std::string dir) {
    std::lock_guard lock(State().mutex);
    State().dataDir = std::move(dir);
    State().dataDirMade = false;
}

const std::string& Paths::DataDir() {
    std::lock_guard lock(State().mutex);
    auto& s = State();
    if (s.dataDir.empty()) s.dataDir = DefaultDataDir();
    // A failed attempt leaves the flag false, so the next call tries again; the path is returned
    // either way.
    if (!s.dataDirMade) s.dataDirMade = MakeDirectories(s.dataDir);
    return s.dataDir;
}

void Paths::SetAssetRoots(std::vector<std::string> roots) {
    std::lock_guard lock(State().mutex);
    State().assetRoots = std::move(roots);
    State().rootsSet = true;
}

const std::vector<std::string>& Paths::AssetRoots() {
    std::lock_guard lock(State().mutex);
    if (!State().rootsSet) {
        State().assetRoots = BuiltInRoots();
        State().rootsSet = true;
    }
    return State().assetRoots;
}

std::string Paths::FindAsset(const std::string& relativePath) {
    std::error_code ec;
    for (const auto& root : AssetRoots()) {
        std::string full = root + "/" + relativePath;
        // Passing ec makes a path that cannot be checked count as no match instead of throwing.
        if (std::filesystem::is_regular_file(full, ec)) return full;
    }
    return "";
}

std::string Paths::PackagedDir() {
    const auto& roots = AssetRoots();
    return roots.empty() ? std::string(".") : roots.back();
}

bool MakeDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // create_directories also returns false when the directory already exists, so the result is
    // judged by what is there afterwards.
    return std::filesystem::is_directory(path, ec);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    out = text.str();
    return true;
}

}  // namespace common
