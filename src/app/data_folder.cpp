#include "app/data_folder.hpp"

#include <sys/stat.h>

#include <filesystem>

#include "common/log.hpp"

namespace app {

void RestrictDataFolder(const std::string& dir) {
    namespace fs = std::filesystem;
    ::umask(077);
    std::error_code ec;
    if (fs::is_directory(dir, ec)) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    ec.clear();
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        fs::perms wanted;
        if (fs::is_regular_file(status)) wanted = fs::perms::owner_read | fs::perms::owner_write;
        else if (fs::is_directory(status)) wanted = fs::perms::owner_all;
        else continue;
        if ((status.permissions() & fs::perms::mask) == wanted) continue;
        std::error_code changed;
        fs::permissions(it->path(), wanted, fs::perm_options::replace, changed);
        if (changed) common::LogWarning("cannot make " + it->path().string() + " private: " + changed.message());
    }
    if (ec) common::LogWarning("cannot look through the data folder " + dir + ": " + ec.message());
}

}  // namespace app
