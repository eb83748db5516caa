// HandMove: the tutorial hand. It sweeps left and right below the board and
// aims the real path at its fingertip, so the player sees where a shot would
// go; nothing is fired.
#pragma once

#include "common/vector.hpp"
#include "engine/scene/component.hpp"
#include "play/teach_play.hpp"

namespace play {

class HandMove : public engine::Component, public TeachHand {
public:
    float m_x = 4.39f;
    float m_y = -3.0f;
    float m_speed = 4.0f;
    float m_moveSpeed = 0.0f;
    common::Vec3 m_tabPos{-0.23f, 1.34f, 0.0f};
    bool m_isMoveing = false;

    void init();
    void Play() override;
    void Close() override { m_isMoveing = false; }
    void SetActive(bool on) override;

    void Update() override;

    // Makes the hand object under parent (TeachPlay's factory).
    static HandMove* Make(engine::GameObject* parent);
};

}  // namespace play
