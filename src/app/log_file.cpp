#include "app/log_file.hpp"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "common/log.hpp"

namespace app {
namespace {

// What a line adds to its message: "2027-01-03T23:59:59.123Z [warning] " and "\n".
constexpr std::uintmax_t kLineOverhead = 36;

struct Rotation {
    std::mutex mutex;
    std::string path;
    std::uintmax_t maxBytes = 0;
    std::atomic<std::uintmax_t> written = 0;
    int sink = 0;
};

Rotation& R() {
    static Rotation rotation;
    return rotation;
}

// The current file becomes "<path>.1". Caller holds the mutex.
void RotateLocked() {
    std::error_code ec;
    std::filesystem::rename(R().path, R().path + ".1", ec);
    R().written = 0;
}

void OnLine(common::LogLevel, std::string_view message) {
    auto& r = R();
    if (r.written.fetch_add(message.size() + kLineOverhead) + message.size() + kLineOverhead < r.maxBytes) return;
    std::lock_guard lock(r.mutex);
    if (r.path.empty() || r.written < r.maxBytes) return;  // another thread rotated first
    RotateLocked();
    // Lines written between the rename and here go to the end of the old file.
    if (!common::Log::SetFile(r.path)) r.maxBytes = UINTMAX_MAX;
}

}  // namespace

bool OpenRotatingLog(const std::string& path, std::uintmax_t maxBytes) {
    CloseRotatingLog();
    auto& r = R();
    {
        std::lock_guard lock(r.mutex);
        r.path = path;
        r.maxBytes = maxBytes;
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        r.written = ec ? 0 : size;
        if (!ec && size >= maxBytes) RotateLocked();
    }
    if (!common::Log::SetFile(path)) {
        std::lock_guard lock(r.mutex);
        r.path.clear();
        return false;
    }
    r.sink = common::Log::AddSink(&OnLine);
    return true;
}

void CloseRotatingLog() {
    auto& r = R();
    if (r.sink) common::Log::RemoveSink(r.sink);
    r.sink = 0;
    common::Log::CloseFile();
    std::lock_guard lock(r.mutex);
    r.path.clear();
}

}  // namespace app
