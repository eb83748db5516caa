// FileDealer: whole-file text routines relative to a base folder. Files are
// written as UTF-8 with a byte-order mark and one trailing line break; reading
// skips the mark. Save never truncates the old file before the new text is on
// disk (it goes through a temporary file and a rename), so the pending reward
// reports in "Reports.txt" survive a crash in the middle of a save.
#pragma once

#include <string>

namespace support {

enum class FilePath { custom = 0, persistentDataPath = 1, streamingAssetsPath = 2 };

class FileDealer {
public:
    // False (and a logged error) when the text could not be written; the old
    // file is then left as it was.
    static bool Save(const std::string& json, const std::string& fileName,
                     FilePath pathType = FilePath::persistentDataPath,
                     const std::string& customPath = "", bool log = false);
    static std::string LoadFile(const std::string& fileName,
                                FilePath pathType = FilePath::persistentDataPath,
                                const std::string& customPath = "");
    static bool FileExist(const std::string& fileName,
                          FilePath pathType = FilePath::persistentDataPath,
                          const std::string& customPath = "");
    static void DeleteFile(const std::string& fileName,
                           FilePath pathType = FilePath::persistentDataPath,
                           const std::string& customPath = "");

    // The folder a file of this kind lives in ("" for an unknown kind).
    static std::string Folder(FilePath pathType, const std::string& customPath);
    static std::string FullPath(const std::string& fileName, FilePath pathType,
                                const std::string& customPath);
};

}  // namespace support
