#include "engine/preferences.hpp"

#include "engine/core/frame_stats.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/paths.hpp"

namespace engine {
namespace {

constexpr int kFormatVersion = 1;

bool WriteAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        // write may take fewer bytes than asked: if it accepts 4096 of 10000, the next round
        // starts at offset 4096 with 5904 left. EINTR means a signal came before anything was
        // written, so the same range is tried again.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A rename changes the folder, not the file, so the folder needs its own fsync for the new name to
// survive a power loss. Best effort: the new file is already in place by then, so a failure here
// is not reported.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool IsInt(const common::Json& v) {
    // Unsigned values go first because is_number_integer is true for them too:
    // 18446744073709551615 read as int64 would become -1 and pass the range check below.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
    if (!v.is_number_integer()) return false;
    const auto i = v.get<std::int64_t>();
    return i >= INT_MIN && i <= INT_MAX;
}

bool IsFloat(const common::Json& v) {
    if (!v.is_number()) return false;
    // Whole numbers pass as well, so a float stored as 2 is accepted. The bound is checked in
    // double, before Load narrows the value to float.
    return std::fabs(v.get<double>()) <= static_cast<double>(FLT_MAX);
}

// A save killed half-way leaves "<file>.tmp-<pid>" behind. Those of a process
// that is gone (or of this one, from an earlier run under the same pid) are
// ours to remove; another running copy of the game may still be writing its own.
void RemoveStaleTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = target.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // Nine digits at most (999999999) fit a 32-bit pid and cannot make stol throw; the length
        // check above has already ruled out an empty suffix.
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // Signal 0 delivers nothing and just tests that the process exists; EPERM means it exists
        // but belongs to another user. Pid 0 is kept away from kill, where it would mean the
        // caller's own process group.
        const bool alive = pid > 0 && pid != ::getpid() && (::kill(pid, 0) == 0 || errno == EPERM);
        if (alive) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError))
            common::LogInfo("removed the stale temporary file " + it->path().string());
    }
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    // Same folder as the target, since rename cannot move a file across file systems; the pid
    // keeps two running copies apart and is what RemoveStaleTemporaries parses.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + " " + tmp + ": " + std::strerror(errno);
        return false;
    };
    if (fd < 0) return fail("cannot create");
    // The data must reach the disk before the rename, or a power loss could leave the new name on
    // incomplete content.
    if (!WriteAll(fd, content) || ::fsync(fd) != 0) {
        // The message is built before close and unlink, which may overwrite errno.
        const bool ok = fail("cannot write");
        ::close(fd);
        ::unlink(tmp.c_str());
        return ok;
    }
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const bool ok = fail("cannot rename");
        ::unlink(tmp.c_str());
        return ok;
    }
    SyncFolder(folder);
    return true;
}

PreferenceStore::PreferenceStore(std::string filePath) : m_path(std::move(filePath)) { Load(); }

void PreferenceStore::Load() {
    m_values.clear();
    RemoveStaleTemporaries(m_path);
    std::ifstream in(m_path, std::ios::binary);
    if (!in) return;  // first run
    std::ostringstream ss;
    ss << in.rdbuf();
    in.close();

    common::Json doc;
    std::string why;
    bool ok = common::TryParseJson(ss.str(), doc, &why) && doc.is_object() &&
              doc.contains("entries") && doc["entries"].is_object();
    if (ok) {
        // One bad entry rejects the whole file; the entries taken before it are dropped by the
        // clear below.
        for (const auto& [key, entry] : doc["entries"].items()) {
            if (!entry.is_object() || !entry.contains("type") || !entry.contains("value")) {
                ok = false;
                break;
            }
            const auto& type = entry["type"];
            const auto& value = entry["value"];
            if (type == "int" && IsInt(value)) m_values[key] = value.get<int>();
            else if (type == "float" && IsFloat(value)) m_values[key] = value.get<float>();
            else if (type == "string" && value.is_string()) m_values[key] = value.get<std::string>();
            else {
                ok = false;
                break;
            }
        }
    }
    if (ok) return;

    // Keep the unreadable file for inspection and start with defaults.
    m_values.clear();
    // Moving the file away also keeps the next Save from replacing it. m_dirty is still false
    // here, so SaveIfDirty writes no new file until something changes.
    const std::string aside = m_path + ".unreadable-" + std::to_string(std::time(nullptr));
    std::error_code ec;
    std::filesystem::rename(m_path, aside, ec);
    common::LogWarning("preferences file " + m_path + " could not be read" +
                       (why.empty() ? std::string() : " (" + why + ")") + "; moved to " + aside +
                       ", starting with defaults");
}

bool PreferenceStore::HasKey(const std::string& key) const { return m_values.count(key) != 0; }

void PreferenceStore::DeleteKey(const std::string& key) {
    // Deleting a missing key leaves the flag alone, which spares a needless write.
    if (m_values.erase(key)) m_dirty = true;
}

void PreferenceStore::DeleteAll() {
    m_values.clear();
    m_dirty = true;
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    m_values[key] = value;
    m_dirty = true;
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
    m_values[key] = value;
    m_dirty = true;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    m_values[key] = value;
    m_dirty = true;
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    if (const float* v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

bool PreferenceStore::Save() {
    common::Json entries = common::Json::object();
    for (const auto& [key, value] : m_values) {
        common::Json entry;
        if (const int* i = std::get_if<int>(&value)) entry = {{"type", "int"}, {"value", *i}};
        else if (const float* f = std::get_if<float>(&value)) entry = {{"type", "float"}, {"value", *f}};
        else entry = {{"type", "string"}, {"value", std::get<std::string>(value)}};
        // Keys of the map are unique: append, without the object's linear search.
        entries.get_ref<common::Json::object_t&>().emplace_back(key, std::move(entry));
    }
    const common::Json doc = {{"version", kFormatVersion}, {"entries", std::move(entries)}};
    std::string error;
    const auto folder = std::filesystem::path(m_path).parent_path();
    if (!folder.empty()) common::MakeDirectories(folder.string());
    // With the replace handler, invalid UTF-8 in a string becomes U+FFFD instead of making dump
    // throw.
    if (!WriteFileAtomically(m_path, doc.dump(1, ' ', false, common::Json::error_handler_t::replace) + "\n", &error)) {
        common::LogError("preferences not saved: " + error);
        return false;
    }
    m_dirty = false;
    return true;
}

namespace {
std::unique_ptr<PreferenceStore>& SharedStore() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}
}  // namespace

PreferenceStore& Preferences::Store() {
    auto& store = SharedStore();
    if (!store) store = std::make_unique<PreferenceStore>(common::Paths::DataDir() + "/preferences.json");
    return *store;
}

namespace {
bool s_inFrame = false;
}  // namespace

bool Preferences::Save() {
    if (s_inFrame) return true;  // written at the frame's end with the rest of its stores
    return Store().Save();
}

Preferences::FrameSaves::FrameSaves() { s_inFrame = true; }

Preferences::FrameSaves::~FrameSaves() { s_inFrame = false; }

bool Preferences::SaveIfDirty() {
    // After a refused write, wait a while before the next try, so a full disk
    // gives one error line now and then, not one a frame.
    static int s_waitAfterFailure = 0;
    auto& store = SharedStore();
    // Looks at SharedStore directly, because Store() would open the file just to find nothing to
    // save.
    if (!store || !store->Dirty()) return true;
    FrameNote("prefs-save");
    if (s_waitAfterFailure > 0) {
        --s_waitAfterFailure;
        return false;
    }
    if (store->Save()) return true;
    // Counted in calls, not time: the next 600 calls return false and the 601st tries again, about
    // ten seconds at 60 calls a second. A direct Save() ignores the wait.
    s_waitAfterFailure = 600;
    return false;
}

bool Preferences::SaveAtFrameEnd(bool deferBusy, double frameCpuMs) {
    static int s_framesDeferred = 0;
    const auto& store = SharedStore();
    if (!store || !store->Dirty()) {
        s_framesDeferred = 0;
        return true;
    }
    if (deferBusy && frameCpuMs > kBusyFrameMs && s_framesDeferred < kMostFramesDeferred) {
        ++s_framesDeferred;
        FrameNote("prefs-deferred");
        return true;
    }
    s_framesDeferred = 0;
    return SaveIfDirty();
}

// Destroys the previous store without saving it, so call SaveIfDirty first to keep pending
// changes, and drop references obtained from Store() earlier.
void Preferences::Reopen(const std::string& filePath) {
    SharedStore() = std::make_unique<PreferenceStore>(filePath);
}

}  // namespace engine
