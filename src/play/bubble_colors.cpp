/*
 * Keeps one palette reachable through a static pointer, so that callers can ask for a type's tint
 * without holding the component. Awake publishes the palette, GetBubbleColor reads it, and
 * OnDestroy withdraws it.
 */
#include "play/bubble_colors.hpp"

#include "engine/scene/fields.hpp"

namespace play {

using BubblesCore::NodeType;

common::Color BubbleColors::GetBubbleColor(NodeType type) {
    const BubbleColors* c = s_instance;
    if (!c) return common::Color::White();
    switch (type) {
        case NodeType::BLUE: return c->blueColor;
        case NodeType::GREEN: return c->greenColor;
        case NodeType::YELLO: return c->yelloColor;
        case NodeType::RED: return c->redColor;
        case NodeType::ORANGE: return c->orangeColor;
        case NodeType::PURPLE: return c->purpleColor;
        case NodeType::BOMB: return c->bombColor;
        case NodeType::ANY: return c->anyColor;
        default: return common::Color::White();
    }
}

void BubbleColors::ReadFields(const engine::Fields& f) {
    // Each current value doubles as the fallback, so a colour the scene leaves out keeps its
    // default.
    redColor = f.Color("redColor", redColor);
    yelloColor = f.Color("yelloColor", yelloColor);
    greenColor = f.Color("greenColor", greenColor);
    blueColor = f.Color("blueColor", blueColor);
    purpleColor = f.Color("purpleColor", purpleColor);
    orangeColor = f.Color("orangeColor", orangeColor);
    anyColor = f.Color("anyColor", anyColor);
    bombColor = f.Color("bombColor", bombColor);
}

void BubbleColors::Awake() { s_instance = this; }

void BubbleColors::OnDestroy() {
    // A palette that woke later may have taken the pointer, and the end of an older one must not
    // withdraw it.
    if (s_instance == this) s_instance = nullptr;
}

}  // namespace play

namespace play {
BubbleColors::~BubbleColors() { OnDestroy(); }
}  // namespace play
