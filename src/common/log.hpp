// The game's log: information, warning and error lines, each a UTF-8 text with
// a UTC time stamp and its level, written whole to stderr and, once a file is
// set, to the log file in the data folder. Valid UTF-8 passes whole, so
// multi-byte texts (many log texts are Chinese) are never split; anything that
// could break or forge a line (control characters, bytes that are not UTF-8)
// is written as an escape, because many messages carry outside text (request
// paths, reply bodies) and one line of the log must stay one record.
// Thread-safe: pool threads may log; every line is written under one lock.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace common {

// The text as the log writes it: a line break as the two characters \n or \r,
// any other control byte (C0 but tab, DEL) or a byte that is not part of valid
// UTF-8 as \xHH, a C1 control as \u00HH. Everything else is returned as is.
std::string EscapeForLog(std::string_view text);

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

// "info", "warning", "error" (as accepted by --log-level).
std::string_view LogLevelName(LogLevel level);
bool ParseLogLevel(std::string_view text, LogLevel& out);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view message)>;

    static void Write(LogLevel level, std::string_view message);

    // Lines below this level are dropped everywhere (default: Info).
    static void SetMinLevel(LogLevel level);
    static LogLevel MinLevel();

    // Opens (appends to) the log file; false when it cannot be opened.
    static bool SetFile(const std::string& path);
    static void CloseFile();

    // stderr output can be silenced (tools that print JSON on stdout keep it).
    static void SetStderr(bool enabled);

    // Extra listeners, for tests and the on-screen console. Returns an id.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

inline void LogInfo(std::string_view message) { Log::Write(LogLevel::Info, message); }
inline void LogWarning(std::string_view message) { Log::Write(LogLevel::Warning, message); }
inline void LogError(std::string_view message) { Log::Write(LogLevel::Error, message); }

}  // namespace common
