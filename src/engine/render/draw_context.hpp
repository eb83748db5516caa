// What a renderer draws through during a frame: the backend, the world to
// screen mapping of the camera, the opacity of the transparency groups
// above the object being drawn, and the clip of the masks above it.
#pragma once

#include "engine/render/render_backend.hpp"
#include "engine/resources/sprite.hpp"
#include "engine/scene/affine.hpp"

namespace engine {

// A clip in screen pixels (y down), whole pixels: x0 <= x < x1, y0 <= y < y1.
struct ClipRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

class DrawContext {
public:
    DrawContext(RenderBackend& backend, const Affine2D& worldToScreen)
        : m_backend(backend), m_worldToScreen(worldToScreen) {}

    RenderBackend& Backend() { return m_backend; }
    const Affine2D& WorldToScreen() const { return m_worldToScreen; }
    // Opacity multiplier of the enclosing transparency groups.
    float Alpha() const { return m_alpha; }
    void SetAlpha(float alpha) { m_alpha = alpha; }

    // Quads are cut to the clip, if one is set. Masks nest: a mask narrows
    // the clip for its subtree and puts the saved one back after it.
    bool HasClip() const { return m_hasClip; }
    const ClipRect& Clip() const { return m_clip; }
    // The current clip narrowed to `screen` (widened to whole pixels).
    void IntersectClip(ClipRect screen);
    void RestoreClip(bool hadClip, const ClipRect& clip) {
        m_hasClip = hadClip;
        m_clip = clip;
    }

    // Draws texture region (u0,v0)-(u1,v1) onto the local rectangle
    // (x0,y0)-(x1,y1) (y up) of an object placed by localToWorld.
    void DrawRect(const Affine2D& localToWorld, float x0, float y0, float x1, float y1, const Texture* texture,
                  float u0, float v0, float u1, float v1, Color top, Color bottom,
                  const RadialFill* radial = nullptr);
    // A sprite with its texture region, flipped as asked.
    void DrawSprite(const Affine2D& localToWorld, const Sprite& sprite, float x0, float y0, float x1, float y1,
                    Color color, bool flipX = false, bool flipY = false, const RadialFill* radial = nullptr);
    // Screen pixels per local unit of an object (for text resolution).
    float PixelScale(const Affine2D& localToWorld) const;

private:
    RenderBackend& m_backend;
    Affine2D m_worldToScreen;
    float m_alpha = 1;
    bool m_hasClip = false;
    ClipRect m_clip;
};

// Cuts an axis-aligned quad to the clip, moving its texture coordinates and
// tints with its edges, so what is left draws the same pixels as before.
// False when nothing of it is left. A quad that is not axis-aligned, or is
// masked radially, is kept whole if it meets the clip at all.
bool ClipQuad(QuadDesc& quad, const ClipRect& clip);

}  // namespace engine
