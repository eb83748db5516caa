/*
 * Checks one process-wide flag before passing each message on to the common log.
 */
#include "support/ss_logger.hpp"

#include <atomic>

#include "common/log.hpp"

namespace support {
namespace {
// Atomic, so one thread may switch it while others log. Logging is on until it is turned off.
std::atomic<bool> g_debugMode{true};
}

bool SSLogger::DebugMode() { return g_debugMode.load(); }
void SSLogger::SetDebugMode(bool on) { g_debugMode.store(on); }

void SSLogger::Log(std::string_view message) {
    if (DebugMode()) common::LogInfo(message);
}
void SSLogger::LogWarning(std::string_view message) {
    if (DebugMode()) common::LogWarning(message);
}
void SSLogger::LogError(std::string_view message) {
    if (DebugMode()) common::LogError(message);
}

}  // namespace support
