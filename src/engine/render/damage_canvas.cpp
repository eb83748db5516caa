#include "engine/render/damage_canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine {
namespace {

bool Intersects(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

void Mix(std::uint64_t& h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

}  // namespace

std::uint64_t DamageCanvas::Hash(const Record& r) {
    std::uint64_t h = 1469598103934665603ull;
    Mix(h, &r.textureId, sizeof r.textureId);
    Mix(h, r.quad.corners, sizeof r.quad.corners);
    const float uv[4] = {r.quad.u0, r.quad.v0, r.quad.u1, r.quad.v1};
    Mix(h, uv, sizeof uv);
    Mix(h, &r.quad.top, sizeof r.quad.top);
    Mix(h, &r.quad.bottom, sizeof r.quad.bottom);
    if (r.hasRadial) Mix(h, &r.radial, sizeof r.radial);
    return h;
}

void DamageCanvas::Resize(int width, int height) {
    if (width == m_canvas.Width() && height == m_canvas.Height()) return;
    m_canvas.Resize(width, height);
    m_full = true;
}

void DamageCanvas::Begin(Color clear) {
    m_clear = clear;
    m_current.clear();
}

void DamageCanvas::DrawQuad(const QuadDesc& quad) {
    Record r;
    r.quad = quad;
    if (quad.radial) {
        r.radial = *quad.radial;
        r.hasRadial = true;
    }
    r.textureId = quad.texture ? quad.texture->Id() : 0;
    float minX = quad.corners[0].x, maxX = minX, minY = quad.corners[0].y, maxY = minY;
    for (const Vec2& c : quad.corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int x1 = std::min(m_canvas.Width(), static_cast<int>(std::ceil(maxX)));
    const int y1 = std::min(m_canvas.Height(), static_cast<int>(std::ceil(maxY)));
    if (x1 <= x0 || y1 <= y0) return;  // off screen: neither drawn nor damaging
    r.box = {x0, y0, x1 - x0, y1 - y0};
    r.hash = Hash(r);
    m_current.push_back(r);
}

void DamageCanvas::AddDamage(const PixelRect& box) {
    PixelRect merged = box;
    // Fold in every rectangle it touches, so the list stays disjoint.
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < m_damage.size(); ++i) {
            if (Intersects(m_damage[i], merged)) {
                merged = Union(merged, m_damage[i]);
                m_damage.erase(m_damage.begin() + static_cast<std::ptrdiff_t>(i));
                again = true;
                break;
            }
        }
    }
    m_damage.push_back(merged);
    if (m_damage.size() > 8) {
        PixelRect all = m_damage.front();
        for (const auto& d : m_damage) all = Union(all, d);
        m_damage.assign(1, all);
    }
}

void DamageCanvas::Redraw(const PixelRect& rect) {
    m_canvas.SetClip(rect.x, rect.y, rect.w, rect.h);
    m_canvas.ClearRect(m_clear);
    for (Record& r : m_current) {
        if (!Intersects(r.box, rect)) continue;
        r.quad.radial = r.hasRadial ? &r.radial : nullptr;
        m_canvas.DrawQuad(r.quad);
    }
    m_canvas.ResetClip();
}

void DamageCanvas::End() {
    m_damage.clear();
    const bool sameClear = m_clear == m_previousClear;
    bool full = m_full || !sameClear;
    if (!full) {
        std::unordered_map<std::uint64_t, int> before;
        for (const Record& r : m_previous) ++before[r.hash];
        std::unordered_map<std::uint64_t, int> now;
        for (const Record& r : m_current) ++now[r.hash];
        // Quads that appeared or went away damage their area.
        std::vector<std::uint64_t> keptNow, keptBefore;
        auto remaining = before;
        for (const Record& r : m_current) {
            auto it = remaining.find(r.hash);
            if (it != remaining.end() && it->second > 0) {
                --it->second;
                keptNow.push_back(r.hash);
            } else {
                AddDamage(r.box);
            }
        }
        auto remainingNow = now;
        for (const Record& r : m_previous) {
            auto it = remainingNow.find(r.hash);
            if (it != remainingNow.end() && it->second > 0) {
                --it->second;
                keptBefore.push_back(r.hash);
            } else {
                AddDamage(r.box);
            }
        }
        // Quads that stayed but swapped places in the drawing order would
        // need an overlap analysis; such frames are rare, so redraw them whole.
        if (keptNow != keptBefore) full = true;
    }
    if (full) {
        m_damage.assign(1, PixelRect{0, 0, m_canvas.Width(), m_canvas.Height()});
        m_full = false;
    }
    for (const PixelRect& d : m_damage) Redraw(d);
    m_previous.swap(m_current);
    m_previousClear = m_clear;
}

}  // namespace engine
