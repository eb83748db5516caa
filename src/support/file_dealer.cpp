/*
 * Reads, writes, tests and deletes whole text files under a base folder chosen by kind. Folder
 * turns the kind and custom path into a directory and the other routines build on it, so pass the
 * same pair of arguments to reach the same file again. Save and LoadFile match on the byte-order
 * mark, which one adds and the other strips, while the line break added at the end stays in the
 * loaded text. Problems go to the log, and the caller of Save or LoadFile sees just false or an
 * empty string.
 */
#include "support/file_dealer.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/log.hpp"
#include "common/paths.hpp"
#include "engine/preferences.hpp"

namespace support {
namespace {
// Three bytes and the closing zero, so string operations on it see a length of 3.
constexpr char kBom[] = "\xEF\xBB\xBF";
}

std::string FileDealer::Folder(FilePath pathType, const std::string& customPath) {
    switch (pathType) {
        case FilePath::custom: return customPath;
        case FilePath::persistentDataPath:
            // A custom path with the data folder is a sub-folder of it.
            return customPath.empty() ? common::Paths::DataDir()
                                      : common::Paths::DataDir() + "/" + customPath;
        case FilePath::streamingAssetsPath: return common::Paths::PackagedDir();
    }
    // Reached only by a value outside the three enumerators, since each case returns.
    return "";
}

std::string FileDealer::FullPath(const std::string& fileName, FilePath pathType,
                                 const std::string& customPath) {
    return Folder(pathType, customPath) + "/" + fileName;
}

bool FileDealer::Save(const std::string& json, const std::string& fileName, FilePath pathType,
                      const std::string& customPath, bool log) {
    const std::string folder = Folder(pathType, customPath);
    // No folder is made here for a custom path.
    if (pathType == FilePath::persistentDataPath || pathType == FilePath::streamingAssetsPath)
        common::MakeDirectories(folder);
    const std::string path = folder + "/" + fileName;
    std::string error;
    if (!engine::WriteFileAtomically(path, kBom + json + "\n", &error)) {
        common::LogError("File save failed: " + error);
        return false;
    }
    if (log) common::LogInfo("File save." + path);
    return true;
}

std::string FileDealer::LoadFile(const std::string& fileName, FilePath pathType,
                                 const std::string& customPath) {
    const std::string path = FullPath(fileName, pathType, customPath);
    // With an error code the check does not throw; a path that cannot be examined counts as not
    // found.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        common::LogInfo("File not exist!");
        return "";
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        common::LogError("File cannot be read: " + path);
        return "";
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that does not scan the text. A file without the mark is returned unchanged.
    if (text.rfind(kBom, 0) == 0) text.erase(0, 3);
    return text;
}

bool FileDealer::FileExist(const std::string& fileName, FilePath pathType,
                           const std::string& customPath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(FullPath(fileName, pathType, customPath), ec);
}

void FileDealer::DeleteFile(const std::string& fileName, FilePath pathType,
                            const std::string& customPath) {
    if (!FileExist(fileName, pathType, customPath)) {
        common::LogInfo("File not exist!");
        return;
    }
    const std::string path = FullPath(fileName, pathType, customPath);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) common::LogError("File " + path + " could not be deleted: " + ec.message());
    else common::LogInfo("File " + path + " delete!");
}

}  // namespace support
