// Common: static date, time and folder routines shared by the game. Dates are
// system-clock time points (UTC underneath); "local" only matters for
// CheckDateChange, which compares calendar days in the player's time zone.
// The scene-tree routines of Common live in support/common_scene.hpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace support {

using DateTime = std::chrono::system_clock::time_point;

class Common {
public:
    // Whole seconds since 1970-01-01 00:00:00 UTC, rounded down.
    static std::int64_t ConvertToUnixTimestamp(DateTime date);
    static DateTime ConvertFromUnixTimestamp(double seconds);
    static std::int64_t GetCurrentTimestamp();
    // True when the two moments fall on different local calendar days.
    static bool CheckDateChange(DateTime t1, DateTime t2);
    // The data folder, "/", the folder name; created when missing.
    static std::string GetWritableFolderPath(const std::string& folder);
};

}  // namespace support
