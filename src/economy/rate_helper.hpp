// RateHelper: the coins a cleared bubble earns and the luck chance that offers
// the turntable after a big shot. The chance grows with a stored luck value
// that rises with every miss and falls to 0 on a win.
#pragma once

namespace economy {

class RateHelper {
public:
    static inline float MatchCoin = 10;  // per matched bubble ("match_coin")
    static inline float FallCoin = 30;   // per fallen bubble ("fall_coin")
    static inline float x = 3;           // the luck value when none is stored
    static inline float a = 0.08f;       // "rate_a"
    static inline float b = 1.6f;        // "rate_b"
    static inline float conf = 20;
    static constexpr const char* KEY = "Vexel_RateHelper_X";

    // Whether a shot that cleared `count` bubbles offers the turntable; draws
    // once from the shared generator and stores the new luck value.
    static bool IsShow(int count);
    // The chance in thousandths that IsShow compares with its draw.
    static int Chance(int count, float luck);
    // Back to the defaults (tests).
    static void ResetForTests();
};

}  // namespace economy
