// TEMPORARY: stand-ins for the game manager and the economy (ball energy,
// balances, prop time) until those land. They keep the names and calls the
// board and the UI use, with the simplest behaviour that lets the board play:
// a shot is always allowed. Replace this file, not its callers.
#pragma once

namespace economy {

class GameManager {
public:
    // The one game manager (never null while the stand-in is in use).
    static GameManager* Instance;

    // True while a panel that blocks play is open; the UI manager sets and
    // clears it, the aiming controller ignores touches while it is set.
    bool MaskControl = false;

    bool CanShootBall() { return true; }
    void BeginShootBall() {}
};

}  // namespace economy
