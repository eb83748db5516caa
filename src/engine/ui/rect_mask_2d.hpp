// Clips the UI below an object to its rectangle: graphics of the object and
// of everything under it draw only inside it, and a pointer outside it hits
// none of them. The rectangle is taken axis-aligned on the screen (the
// bounds of its corners), which is exact for unrotated UI.
#pragma once

#include "common/vector.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/scene/component.hpp"

namespace engine {

class RectMask2D : public Component {
public:
    RectMask2D() { m_uiRole = UiRole::Mask; }
    // The mask's rectangle in screen pixels.
    ClipRect ScreenClip(const Affine2D& worldToScreen) const;
    // Whether a world point lies inside the mask's rectangle.
    bool Contains(common::Vec2 world) const;
    // Whether every enabled mask at or above `object` lets a world point through.
    static bool PassesMasks(const GameObject* object, common::Vec2 world);

    void Awake() override;
};

}  // namespace engine
