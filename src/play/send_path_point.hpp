// SendPathPoint: one dot of the aim path (moving) or one bounce marker
// (still). A moving dot first runs from where it appeared to its segment's
// end, then loops over the whole segment, at PathPointMoveSpeed.
#pragma once

#include "board/node_type.hpp"
#include "common/vector.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/component.hpp"

namespace play {

class SendPathPoint : public engine::Component {
public:
    bool m_isMove = false;
    common::Vec3 m_endPos;
    common::Vec3 m_startPos;
    common::Vec3 m_lerpStart;
    float m_sumTime = 0.0f;
    float m_lerpAllTime = 0.0f;
    bool m_firstArrive = false;
    float m_z = 1.0f;
    engine::SpriteRenderer* sr = nullptr;

    // A moving dot at pos on the segment start..end.
    void Show(BubblesCore::NodeType type, common::Vec2 pos, common::Vec2 end, common::Vec2 start);
    // A bounce marker at pos.
    void Show(BubblesCore::NodeType type, common::Vec2 pos);
    void Hide();
    // One frame of movement (the per-frame step calls it with the frame time).
    void Step(float dt);

    void ReadFields(const engine::Fields& f) override;
    void Awake() override;
    void Update() override;
};

}  // namespace play
