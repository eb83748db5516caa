// Where the game's files live.
//  - Data folder (persistent, writable): --data-dir, else $XDG_DATA_HOME/vexel-bubbles,
//    else ~/.local/share/vexel-bubbles. Preferences, "Reports.txt" and the log live here.
//  - Asset roots (packaged, read-only): the source assets/ folder and the folder that
//    build-time generators fill; a resource path is looked up in each root in order.
#pragma once

#include <string>
#include <vector>

namespace common {

class Paths {
public:
    static void SetDataDir(std::string dir);
    // Creates the folder on first use.
    static const std::string& DataDir();
    static std::string DefaultDataDir();

    static void SetAssetRoots(std::vector<std::string> roots);
    static const std::vector<std::string>& AssetRoots();
    // The first existing file for a path relative to the asset roots, or "".
    static std::string FindAsset(const std::string& relativePath);
    // The packaged data folder (the first asset root).
    static std::string PackagedDir();
};

// The whole file, byte for byte; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

// Makes a folder and its parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path);

}  // namespace common
