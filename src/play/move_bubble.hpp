// MoveBubble: the flying bubble. It travels the aim path leg by leg at
// m_speed units per second, then hands the landing to the aiming controller.
// Its parent space must be world space: the points are world positions.
#pragma once

#include <vector>

#include "board/node_type.hpp"
#include "common/vector.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/component.hpp"
#include "engine/tween/sequence.hpp"

namespace play {

class MoveBubble : public engine::Component {
public:
    float m_speed = 1.0f;

    void Move(const std::vector<common::Vec2>& points, BubblesCore::NodeType tp);
    bool Flying() const { return m_flying; }

    void ReadFields(const engine::Fields& f) override;
    void Awake() override;
    void Start() override;

private:
    engine::SpriteRenderer* m_sr = nullptr;
    bool m_flying = false;
    bool m_hideAtStart = true;
};

}  // namespace play
