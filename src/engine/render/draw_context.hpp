// What a renderer draws through during a frame: the backend, the world to
// screen mapping of the camera, and the opacity of the transparency groups
// above the object being drawn.
#pragma once

#include "engine/render/render_backend.hpp"
#include "engine/resources/sprite.hpp"
#include "engine/scene/affine.hpp"

namespace engine {

class DrawContext {
public:
    DrawContext(RenderBackend& backend, const Affine2D& worldToScreen)
        : m_backend(backend), m_worldToScreen(worldToScreen) {}

    RenderBackend& Backend() { return m_backend; }
    const Affine2D& WorldToScreen() const { return m_worldToScreen; }
    // Opacity multiplier of the enclosing transparency groups.
    float Alpha() const { return m_alpha; }
    void SetAlpha(float alpha) { m_alpha = alpha; }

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
};

}  // namespace engine
