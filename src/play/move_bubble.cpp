/*
 * Flies a bubble along a path of local points and reports its arrival. Move shows it at the first
 * point and chains one tween for each leg; the closing callback hides it again and calls
 * TouchInput's Match.
 */
#include "play/move_bubble.hpp"

#include "engine/scene/fields.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/object_tweens.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/engine.hpp"
#include "play/bubble_core.hpp"
#include "play/touch_input.hpp"

namespace play {

void MoveBubble::ReadFields(const engine::Fields& f) { m_speed = f.Float("m_speed", m_speed); }

void MoveBubble::Awake() {
    m_sr = GetComponent<engine::SpriteRenderer>();
    if (!m_sr) m_sr = gameObject()->AddComponent<engine::SpriteRenderer>();
}

void MoveBubble::Start() {
    // Move can come before Start, and its bubble must then stay visible.
    if (m_hideAtStart && !m_flying) gameObject()->SetActive(false);
}

void MoveBubble::Move(const std::vector<common::Vec2>& points, BubblesCore::NodeType tp) {
    // An empty path starts no flight, so Match is not called either.
    if (points.empty()) return;
    m_hideAtStart = false;
    if (BubbleCore::Instance) m_sr->SetSprite(BubbleCore::Instance->GetBubbleSprite(tp));
    gameObject()->SetLocalPosition(common::Vec3(points.front(), gameObject()->LocalPosition().z));
    gameObject()->SetActive(true);
    m_flying = true;
    engine::Sequence seq = gameObject()->GetEngine().Tweens().CreateSequence();
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Time is distance over speed: 6 units at speed 12 take 0.5 s. A speed of zero or less
        // counts as 1.
        const float leg = (points[i] - points[i - 1]).Length() / (m_speed > 0.0f ? m_speed : 1.0f);
        // The engine's default ease on every leg: the legs keep their
        // lengths in time, so the shot arrives on the same frame.
        seq.Append(engine::TweenLocalMove(gameObject(), common::Vec3(points[i], gameObject()->LocalPosition().z), leg));
    }
    seq.AppendCallback([this] {
        m_flying = false;
        gameObject()->SetActive(false);
        if (TouchInput::Instance) TouchInput::Instance->Match();
    });
    // The callback uses this object, so the sequence is tied to its lifetime.
    seq.SetLink(gameObject()->Token());
}

}  // namespace play
