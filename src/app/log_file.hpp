// The log file in the data folder, kept to a bounded size. Once the file
// passes its limit it is renamed "<name>.1" (replacing the one before) and a
// new one is started, so the log never takes more than about twice the limit
// however long the game runs or how often it starts. The count is of the
// messages handed to the log (plus a line's time stamp and level), close
// enough for a limit of megabytes.
#pragma once

#include <cstdint>
#include <string>

namespace app {

inline constexpr std::uintmax_t kLogFileBytes = std::uintmax_t{4} << 20;

// Opens `path` for appending (rotating it first when it is already over the
// limit) and keeps it rotated from then on; false when it cannot be opened.
bool OpenRotatingLog(const std::string& path, std::uintmax_t maxBytes = kLogFileBytes);
// Stops rotating and closes the file.
void CloseRotatingLog();

}  // namespace app
