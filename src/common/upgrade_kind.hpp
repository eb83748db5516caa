// What the version check's "upgrade" tells the game to do. The backend's
// configuration sets it and sends it as this number.
#pragma once

namespace common {

// Kept in plain ints (the configuration, the reply), so an unscoped enum that
// compares with them as it stands. A number outside the list asks for nothing.
enum UpgradeKind : int {
    kUpgradeNone = 0,      // this version is current
    kUpgradeNotNeeded = 1, // the same as 0; the backend may send either
    kUpgradeForced = 2,    // the game stops until the player updates
    kUpgradeOptional = 3,  // offered once per new version; the player may skip it
};

}  // namespace common
