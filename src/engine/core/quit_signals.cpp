/*
 * Turns SIGTERM and SIGINT into a flag for other code to poll.
 */
#include "engine/core/quit_signals.hpp"

#include <csignal>

namespace engine {
namespace {

// A volatile sig_atomic_t is a type the language lets a signal handler write while normal code
// reads it.
volatile std::sig_atomic_t g_signalled = 0;

extern "C" void OnQuitSignal(int) { g_signalled = 1; }

}  // namespace

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // the second one is not caught
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool QuitSignalled() { return g_signalled != 0; }
void ClearQuitSignal() { g_signalled = 0; }

}  // namespace engine
