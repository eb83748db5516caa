/*
 * Builds time-stamped lines and hands them to stderr, an optional file and the registered sinks.
 * The settings, file handle and sinks live in one process-wide state, and each Log method takes
 * its mutex before touching them. Write filters, formats and outputs a line under that lock, then
 * releases it before calling the sinks.
 */
#include "common/log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

namespace common {
namespace {

struct LogState {
    std::mutex mutex;
    LogLevel minLevel = LogLevel::Info;
    std::FILE* file = nullptr;
    bool toStderr = true;
    int nextSinkId = 1;
    std::map<int, Log::Sink> sinks;
};

LogState& State() {
    // Built on first use, so other static initialisers may already log.
    static LogState state;
    return state;
}

std::string TimeStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto secs = system_clock::to_time_t(now);
    // The part below one second: 1234567 ms leaves 567.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(millis));
    return buf;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

bool ParseLogLevel(std::string_view text, LogLevel& out) {
    // Exact lower-case match; any other text leaves out unchanged.
    if (text == "info") out = LogLevel::Info;
    else if (text == "warning") out = LogLevel::Warning;
    else if (text == "error") out = LogLevel::Error;
    else return false;
    return true;
}

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        // Relies on the enumerators rising with severity; a dropped line reaches no sink either.
        if (level < s.minLevel) return;
        std::string line = TimeStamp();
        line += " [";
        line += LogLevelName(level);
        line += "] ";
        line.append(message.data(), message.size());
        line += '\n';
        // One fwrite per line so concurrent writers never interleave inside a line.
        if (s.toStderr) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fflush(stderr);
        }
        if (s.file) {
            std::fwrite(line.data(), 1, line.size(), s.file);
            std::fflush(s.file);
        }
        // Copied so that a sink may add or remove sinks while it runs; one removed meanwhile can
        // still get this message. Sinks receive the bare message, without the time stamp.
        sinks = s.sinks;
    }
    // Sinks run outside the lock so that they may log themselves.
    for (auto& [id, sink] : sinks) sink(level, message);
}

void Log::SetMinLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minLevel = level;
}

LogLevel Log::MinLevel() {
    std::lock_guard lock(State().mutex);
    return State().minLevel;
}

bool Log::SetFile(const std::string& path) {
    // Opened before the old file is closed, so a failure keeps the current log file in use.
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    std::lock_guard lock(State().mutex);
    if (State().file) std::fclose(State().file);
    State().file = f;
    return true;
}

void Log::CloseFile() {
    std::lock_guard lock(State().mutex);
    if (State().file) std::fclose(State().file);
    State().file = nullptr;
}

void Log::SetStderr(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().toStderr = enabled;
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    // Ids rise from 1 and the map sorts by id, so sinks run in the order they were added.
    const int id = State().nextSinkId++;
    State().sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(State().mutex);
    State().sinks.erase(id);
}

}  // namespace common
