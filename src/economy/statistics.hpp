// Statistics: the counters of the shot being settled. The board view counts
// every bubble a shot matches, bombs or colour-matches (AddMatched) and every
// bubble it drops (AddFall); the aiming controller clears them just before the
// board model places the shot; Save, called once per shot when the board view
// handles the shot's fall event, settles it with prop time and the game
// manager. Main thread only.
#pragma once

namespace economy {

class Statistics {
public:
    static inline int oneSendFall = 0;
    static inline int oneSendMatched = 0;
    // Both counters since start; never reset.
    static inline int allFallAndMatched = 0;

    // Whether shots cost ball energy (the aiming controller's setting); the
    // turntable is only offered when they do.
    static inline bool BallEnergyInForce = true;

    static void AddMatched();
    static void AddFall();
    static void Clear();
    // Settles the shot; true when the turntable is to be offered after it.
    static bool Save();
};

}  // namespace economy
