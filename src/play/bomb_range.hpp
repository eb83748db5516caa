// BombRange: the blast markers shown while a bomb is aimed, one on each of the
// 19 cells within two steps of the landing cell (off-board cells included).
// The markers are made on demand and reused.
#pragma once

#include <vector>

namespace engine {
class GameObject;
}

namespace play {

class BombRange {
public:
    static inline std::vector<engine::GameObject*> RangeList;
    static constexpr float m_z = -1.0f;
    static inline bool m_showing = false;
    // Where new markers go (the aiming controller's object).
    static inline engine::GameObject* parent = nullptr;

    static void ShowRange(int x, int y);
    static void HideRange();
    // Forgets the markers (their objects died with the scene).
    static void Reset();
};

}  // namespace play
