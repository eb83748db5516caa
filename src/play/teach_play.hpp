// TeachPlay: the tutorial hand shown before each of the player's first four
// shots. The shot count lives in the stored preference "sendCount", so it
// survives restarts. After the hand was shown it comes back at the earliest
// m_dt seconds later. Static state, main thread only.
#pragma once

#include <functional>
#include <string>

namespace play {

// The hand on screen (HandMove in the scene; a fake in tests).
class TeachHand {
public:
    virtual ~TeachHand() = default;
    virtual void SetActive(bool on) = 0;
    virtual void Play() = 0;
    virtual void Close() = 0;
};

class TeachPlay {
public:
    static inline const std::string key = "sendCount";
    static constexpr int condition = 3;
    static constexpr float m_dt = 4.0f;

    static inline int sendCount = 0;
    static inline bool m_isTeching = false;
    static inline double m_lastTime = -1.0;  // below 0: never shown

    // Makes the hand the first time it is needed.
    static inline std::function<TeachHand*()> makeHand;
    // Hides the aiming path along with the hand.
    static inline std::function<void()> hideLine;

    static void Init();
    static void Add();
    // now: the engine clock, in seconds.
    static void ShowTeach(double now);
    static void HideTeach();

    // Forgets the hand and the in-memory state (a new scene, tests).
    static void Reset();

private:
    static inline TeachHand* m_hand = nullptr;
};

}  // namespace play
