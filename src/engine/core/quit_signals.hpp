// SIGTERM and SIGINT end the game the way closing its window does: the
// handler only records the signal, the frame loop sees it at the start of
// the next frame and quits, and the normal exit path saves what is unsaved.
// A second signal of the same kind ends the process at once.
#pragma once

namespace engine {

void InstallQuitSignals();
bool QuitSignalled();
// Forgets a recorded signal (tests).
void ClearQuitSignal();

}  // namespace engine
