#include "engine/render/draw_context.hpp"

#include <cmath>

namespace engine {

void DrawContext::DrawRect(const Affine2D& localToWorld, float x0, float y0, float x1, float y1,
                           const Texture* texture, float u0, float v0, float u1, float v1, Color top, Color bottom,
                           const RadialFill* radial) {
    top.a *= m_alpha;
    bottom.a *= m_alpha;
    if (top.a <= 0 && bottom.a <= 0) return;
    const Affine2D m = m_worldToScreen * localToWorld;
    QuadDesc q;
    q.texture = texture;
    q.corners[0] = m.Apply({x0, y1});  // top left shows (u0, v0)
    q.corners[1] = m.Apply({x1, y1});
    q.corners[2] = m.Apply({x1, y0});
    q.corners[3] = m.Apply({x0, y0});
    q.u0 = u0;
    q.v0 = v0;
    q.u1 = u1;
    q.v1 = v1;
    q.top = top;
    q.bottom = bottom;
    q.radial = radial;
    m_backend.DrawQuad(q);
}

void DrawContext::DrawSprite(const Affine2D& localToWorld, const Sprite& sprite, float x0, float y0, float x1,
                             float y1, Color color, bool flipX, bool flipY, const RadialFill* radial) {
    const Texture* tex = sprite.GetTexture().get();
    if (!tex) return;
    const SpriteRect& r = sprite.Rect();
    float u0 = static_cast<float>(r.x) / tex->Width(), u1 = static_cast<float>(r.x + r.w) / tex->Width();
    float v0 = static_cast<float>(r.y) / tex->Height(), v1 = static_cast<float>(r.y + r.h) / tex->Height();
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    DrawRect(localToWorld, x0, y0, x1, y1, tex, u0, v0, u1, v1, color, color, radial);
}

float DrawContext::PixelScale(const Affine2D& localToWorld) const {
    const Affine2D m = m_worldToScreen * localToWorld;
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

}  // namespace engine
