// SSLogger: the game's switchable logger. With DebugMode off nothing reaches
// the log, warnings and errors included.
#pragma once

#include <string_view>

namespace support {

class SSLogger {
public:
    static bool DebugMode();
    static void SetDebugMode(bool on);

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
};

}  // namespace support
