// The "offline" start (--offline): the game scene with the bundled level
// configuration and no backend, so the endless board plays at once.
#pragma once

namespace app {

// Registers the start with the engine's run loop.
void InstallOfflineStart();

}  // namespace app
