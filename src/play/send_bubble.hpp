// SendBubble: one bubble shown at the shooter (current, next, props). Pointer:
// the landing marker of the aim path, which keeps its own sprite and only
// takes the tint of the shot's type.
#pragma once

#include "board/node_type.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/component.hpp"

namespace play {

class SendBubble : public engine::Component {
public:
    BubblesCore::NodeType m_nodeType = BubblesCore::NodeType::NoramlStart;

    // Shows the bubble of that type; 0 changes nothing.
    virtual void SetSendType(BubblesCore::NodeType type);
    void SetVisible(bool on);
    engine::SpriteRenderer* Renderer() const { return m_sr; }

    void Awake() override;

protected:
    engine::SpriteRenderer* m_sr = nullptr;
};

class Pointer : public SendBubble {
public:
    void SetSendType(BubblesCore::NodeType type) override;
};

}  // namespace play
