/*
 * Turns rectangles placed in an object's local space into screen quads for the backend. DrawSprite
 * works out texture coordinates and hands over to DrawRect, which applies the group opacity, maps
 * the corners to the screen and lets ClipQuad trim or reject the quad before it is drawn. Opacity
 * and clip are state held by the context, so they must be set before the draws they should affect.
 */
#include "engine/render/draw_context.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void DrawContext::IntersectClip(ClipRect r) {
    // Rounding outwards keeps partly covered edge pixels: 10.3 to 20.2 becomes 10 to 21.
    r.x0 = std::floor(r.x0);
    r.y0 = std::floor(r.y0);
    r.x1 = std::ceil(r.x1);
    r.y1 = std::ceil(r.y1);
    if (m_hasClip) {
        r.x0 = std::max(r.x0, m_clip.x0);
        r.y0 = std::max(r.y0, m_clip.y0);
        r.x1 = std::min(r.x1, m_clip.x1);
        r.y1 = std::min(r.y1, m_clip.y1);
    }
    m_clip = r;
    m_hasClip = true;
}

bool ClipQuad(QuadDesc& q, const ClipRect& clip) {
    float minX = q.corners[0].x, maxX = minX, minY = q.corners[0].y, maxY = minY;
    for (const Vec2& c : q.corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // Edges that only touch count as outside, since the clip's far edge is exclusive: a quad
    // starting at x = 100 misses a clip ending at 100.
    if (maxX <= clip.x0 || minX >= clip.x1 || maxY <= clip.y0 || minY >= clip.y1) return false;
    if (minX >= clip.x0 && maxX <= clip.x1 && minY >= clip.y0 && maxY <= clip.y1) return true;
    const Vec2 o = q.corners[0];
    const Vec2 es = q.corners[1] - o;  // along u
    const Vec2 et = q.corners[3] - o;  // along v
    constexpr float kSkew = 1e-3f;
    // The cut below treats x and y separately and divides by the edge lengths, so skewed or
    // zero-length quads must leave here.
    if (q.radial || std::fabs(es.y) > kSkew || std::fabs(et.x) > kSkew || es.x == 0 || et.y == 0) return true;
    // The parameter span of the quad inside the clip on one axis.
    auto span = [](float from, float length, float lo, float hi, float& p0, float& p1) {
        float a = (lo - from) / length, b = (hi - from) / length;
        // A mirrored quad has a negative length: from 100, length -50, clip 60 to 90 gives 0.8 and
        // 0.2, swapped into order.
        if (a > b) std::swap(a, b);
        p0 = std::max(0.0f, a);
        p1 = std::min(1.0f, b);
        return p0 < p1;
    };
    float s0, s1, t0, t1;
    if (!span(o.x, es.x, clip.x0, clip.x1, s0, s1) || !span(o.y, et.y, clip.y0, clip.y1, t0, t1)) return false;
    auto at = [&](float s, float t) { return o + es * s + et * t; };
    q.corners[0] = at(s0, t0);
    q.corners[1] = at(s1, t0);
    q.corners[2] = at(s1, t1);
    q.corners[3] = at(s0, t1);
    // The old values are copied first because both new ends derive from them. Cutting the left
    // quarter off u 0 to 1 leaves 0.25 to 1.
    const float u0 = q.u0, du = q.u1 - q.u0, v0 = q.v0, dv = q.v1 - q.v0;
    q.u0 = u0 + du * s0;
    q.u1 = u0 + du * s1;
    q.v0 = v0 + dv * t0;
    q.v1 = v0 + dv * t1;
    const Color top = q.top, bottom = q.bottom;
    q.top = common::Lerp(top, bottom, t0);
    q.bottom = common::Lerp(top, bottom, t1);
    return true;
}

void DrawContext::DrawRect(const Affine2D& localToWorld, float x0, float y0, float x1, float y1,
                           const Texture* texture, float u0, float v0, float u1, float v1, Color top, Color bottom,
                           const RadialFill* radial) {
    top.a *= m_alpha;
    bottom.a *= m_alpha;
    // One visible end is enough to draw, as the tint may fade out towards the other.
    if (top.a <= 0 && bottom.a <= 0) return;
    const Affine2D m = m_worldToScreen * localToWorld;
    QuadDesc q;
    q.texture = texture;
    if (texture) texture->MarkDrawn();  // file textures keep their pixels while drawn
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
    if (m_hasClip && !ClipQuad(q, m_clip)) return;
    m_backend.DrawQuad(q);
}

void DrawContext::DrawSprite(const Affine2D& localToWorld, const Sprite& sprite, float x0, float y0, float x1,
                             float y1, Color color, bool flipX, bool flipY, const RadialFill* radial) {
    const Texture* tex = sprite.GetTexture().get();
    if (!tex) return;
    const SpriteRect& r = sprite.Rect();
    float u0 = static_cast<float>(r.x) / tex->Width(), u1 = static_cast<float>(r.x + r.w) / tex->Width();
    float v0 = static_cast<float>(r.y) / tex->Height(), v1 = static_cast<float>(r.y + r.h) / tex->Height();
    // Swapping coordinates mirrors the picture while the rectangle stays in place.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    DrawRect(localToWorld, x0, y0, x1, y1, tex, u0, v0, u1, v1, color, color, radial);
}

float DrawContext::PixelScale(const Affine2D& localToWorld) const {
    const Affine2D m = m_worldToScreen * localToWorld;
    // The root of the area scale, so stretching by 2 and 8 gives 4; fabs allows for mirroring.
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

}  // namespace engine
