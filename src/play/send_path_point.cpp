/*
 * Slides a dot along its segment at constant speed. Show sets the end points and the travel time,
 * Step interpolates between them, and Hide stops the dot and readies it for reuse.
 */
#include "play/send_path_point.hpp"

#include <algorithm>

#include "board/app_const.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/game_object.hpp"
#include "play/bubble_colors.hpp"

namespace play {

using BubblesCore::AppConst;

void SendPathPoint::ReadFields(const engine::Fields& f) { m_z = f.Float("m_z", m_z); }

void SendPathPoint::Awake() {
    sr = GetComponent<engine::SpriteRenderer>();
    if (!sr) sr = gameObject()->AddComponent<engine::SpriteRenderer>();
}

void SendPathPoint::Show(BubblesCore::NodeType type, common::Vec2 pos, common::Vec2 end, common::Vec2 start) {
    sr->SetColor(BubbleColors::GetBubbleColor(type));
    m_startPos = common::Vec3(start, m_z);
    m_endPos = common::Vec3(end, m_z);
    gameObject()->SetPosition(common::Vec3(pos, m_z));
    m_lerpStart = common::Vec3(pos, m_z);
    // Time is distance over speed, so dots keep one pace whatever their distance: at speed 2, 3
    // units take 1.5 seconds.
    m_lerpAllTime = (end - pos).Length() / AppConst::PathPointMoveSpeed;
    m_sumTime = 0.0f;
    m_isMove = true;
    gameObject()->SetActive(true);
}

void SendPathPoint::Show(BubblesCore::NodeType type, common::Vec2 pos) {
    sr->SetColor(BubbleColors::GetBubbleColor(type));
    gameObject()->SetPosition(common::Vec3(pos, gameObject()->Position().z));
    gameObject()->SetActive(true);
}

void SendPathPoint::Hide() {
    m_isMove = false;
    // Without this reset a reused dot would never switch to the full segment and would keep
    // looping from where it appeared.
    m_firstArrive = false;
    gameObject()->SetActive(false);
}

void SendPathPoint::Update() { Step(engine::Time::DeltaTime()); }

void SendPathPoint::Step(float dt) {
    if (!m_isMove) return;
    m_sumTime += dt;
    float t = m_lerpAllTime > 0.0f ? m_sumTime / m_lerpAllTime : 1.0f;
    // Past the end, the next lap starts from the segment's start. t is still clamped to 1 below,
    // so this frame draws the dot at the end.
    if (t > 1.0f) {
        if (!m_firstArrive) {
            m_firstArrive = true;
            m_lerpStart = m_startPos;
            m_lerpAllTime = (m_endPos - m_startPos).Length() / AppConst::PathPointMoveSpeed;
        }
        m_sumTime = 0.0f;
    }
    t = std::min(t, 1.0f);
    const common::Vec3 p = m_lerpStart + (m_endPos - m_lerpStart) * t;
    gameObject()->SetPosition({p.x, p.y, m_z});
}

}  // namespace play
