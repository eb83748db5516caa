// TEMPORARY: stand-ins for the game manager and the economy (ball energy,
// balances, prop time, coin rates, the turntable panel) until those land.
// They keep the names and calls the board and the UI use, with the simplest
// behaviour that lets the board play: a shot is always allowed, prop time
// never runs (no bubble carries a dollar), credits are only logged, and a
// shot that clears at least ShowTurntableBubbleCount bubbles is offered the
// turntable, whose panel closes again at once. Replace this file, not its
// callers.
#pragma once

#include <string>


namespace engine {
class GameObject;
}

namespace economy {

class GameManager {
public:
    // The one game manager (never null while the stand-in is in use).
    static GameManager* Instance;

    // True while a panel that blocks play is open; the UI manager sets and
    // clears it, the aiming controller ignores touches while it is set.
    bool MaskControl = false;

    // Wires what the manager answers for; safe to call more than once.
    void InitManager();

    bool CanShootBall() { return true; }
    void BeginShootBall() {}

    // A settled shot outside prop time; true when the turntable is offered.
    bool UploadRewardInfo(int matchCount, int fallCount);
    // A settled shot in prop time; the turntable is never offered.
    bool UploadRewardInfoOnly(int matchCount, int fallCount, float doller);

private:
    bool m_wired = false;
};

// Coins per cleared bubble, as the bundled configuration sets them.
struct RateHelper {
    static inline float MatchCoin = 10.0f;
    static inline float FallCoin = 30.0f;
};

// Prop time: never running here.
class PropTimeLogic {
public:
    static PropTimeLogic* Instance;

    bool m_isStartPropTime = false;

    // Whether the shot ran in prop time, and the dollars it earned.
    bool AddIntegral(int f, int m, float& doller);
    // Gives a newly placed bubble its dollar in prop time (never here).
    template <typename BubbleT>
    void UpdateDollarStatue(BubbleT&) {}
    void AddDollar() { m_rewardDoller += 0.01f; }
    engine::GameObject* GetDollarShow(engine::GameObject*) { return nullptr; }
    void RemoveDollarShow(engine::GameObject*) {}

private:
    float m_rewardDoller = 0.0f;
};

enum class CurrencyType : int { none = 0, money = 1, chip = 2 };

// Balances: credits are logged only.
class StatisticModul {
public:
    static StatisticModul* Instance;
    void AddCurrency(CurrencyType ctype, float increment, float changeTime);
};

}  // namespace economy
