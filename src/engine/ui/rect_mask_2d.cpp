/*
 * Limits drawing and pointer hits to an object's rectangle. Drawing uses the screen bounds of the
 * four corners, while hit testing takes the point into the mask's own space and so follows its
 * rotation.
 */
#include "engine/ui/rect_mask_2d.hpp"

#include "engine/scene/game_object.hpp"
#include "engine/ui/rect_transform.hpp"

#include <algorithm>

namespace engine {

void RectMask2D::Awake() {
    if (!gameObject()->Rect()) gameObject()->AddComponent<RectTransform>();
}

ClipRect RectMask2D::ScreenClip(const Affine2D& worldToScreen) const {
    RectTransform* rect = gameObject()->Rect();
    if (!rect) return {};
    Vec2 corners[4];
    rect->GetWorldCorners(corners);
    ClipRect clip;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = worldToScreen.Apply(corners[i]);
        // The first corner sets all four bounds and the others widen them. A square turned by 45
        // degrees therefore gives a clip about 1.41 times as wide as its side.
        clip.x0 = i == 0 ? p.x : std::min(clip.x0, p.x);
        clip.x1 = i == 0 ? p.x : std::max(clip.x1, p.x);
        clip.y0 = i == 0 ? p.y : std::min(clip.y0, p.y);
        clip.y1 = i == 0 ? p.y : std::max(clip.y1, p.y);
    }
    return clip;
}

bool RectMask2D::Contains(common::Vec2 world) const {
    RectTransform* rect = gameObject()->Rect();
    return rect && rect->Rect().Contains(gameObject()->InverseTransformPoint(world));
}

bool RectMask2D::PassesMasks(const GameObject* object, common::Vec2 world) {
    // The walk starts at the object itself and goes up to the root, so nested masks all have to
    // contain the point. Disabled masks are passed over.
    for (const GameObject* o = object; o; o = o->Parent())
        if (auto* mask = o->GetComponent<RectMask2D>(); mask && mask->Enabled() && !mask->Contains(world))
            return false;
    return true;
}

}  // namespace engine
