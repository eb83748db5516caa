/*
 * Moves a hand sprite sideways at constant speed and redraws the aiming path from its position on
 * each frame. Make creates the object and runs init; nothing moves until Play sets the flag and
 * puts the hand back at the centre, heading right.
 */
#include "play/hand_move.hpp"

#include "engine/core/time.hpp"
#include "engine/engine.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/bubble_core.hpp"
#include "play/touch_input.hpp"

namespace play {

HandMove* HandMove::Make(engine::GameObject* parent) {
    engine::GameObject* o = parent->GetEngine().CreateObject("hand", parent);
    HandMove* h = o->AddComponent<HandMove>();
    h->init();
    return h;
}

void HandMove::init() {
    auto* sr = gameObject()->AddComponent<engine::SpriteRenderer>();
    sr->SetSortingOrder(20);
    if (BubbleCore::Instance) sr->SetSprite(BubbleCore::Instance->GetSprite("hand"));
    gameObject()->SetPosition({0.0f, m_y, -2.0f});
    gameObject()->SetLocalScale(0.8f);
}

void HandMove::SetActive(bool on) { gameObject()->SetActive(on); }

void HandMove::Play() {
    m_isMoveing = true;
    gameObject()->SetPosition({0.0f, m_y, -2.0f});
    m_moveSpeed = m_speed;
}

void HandMove::Update() {
    if (!m_isMoveing) return;
    common::Vec3 p = gameObject()->Position();
    // The test sees the previous frame's position, so the hand passes the limit by up to one step
    // before turning: about 4 / 60 = 0.067 units at 60 frames a second.
    if (p.x < -m_x || p.x > m_x) m_moveSpeed = -m_moveSpeed;
    p.x += m_moveSpeed * engine::Time::DeltaTime();
    gameObject()->SetPosition(p);
    // With the hand at (0, -3) the path aims at (-0.23, -1.66).
    if (TouchInput::Instance) TouchInput::Instance->DrawPath(p.XY() + m_tabPos.XY());
}

}  // namespace play
