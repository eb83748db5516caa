#include "engine/render/letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox Letterbox::Fit(int surfaceWidth, int surfaceHeight) {
    Letterbox box;
    const int sw = std::max(1, surfaceWidth), sh = std::max(1, surfaceHeight);
    box.m_surfaceWidth = sw;
    box.m_surfaceHeight = sh;
    // In 64 bits: a surface of a few thousand pixels times 16 fits in 32,
    // but a caller's bogus size must not overflow into a negative box.
    const long long wide = static_cast<long long>(sw) * kAspectHeight;
    const long long tall = static_cast<long long>(sh) * kAspectWidth;
    int w = sw, h = sh;
    if (wide > tall) {
        // Wider than the game: full height, bars left and right.
        w = static_cast<int>(std::clamp<long long>((tall + kAspectHeight / 2) / kAspectHeight, 1, sw));
    } else if (wide < tall) {
        // Taller: full width, bars above and below.
        h = static_cast<int>(std::clamp<long long>((wide + kAspectWidth / 2) / kAspectWidth, 1, sh));
    }
    box.m_game = {(sw - w) / 2, (sh - h) / 2, w, h};
    return box;
}

int Letterbox::Bars(PixelBox out[2]) const {
    if (!HasBars()) return 0;
    const PixelBox& g = m_game;
    if (g.w != m_surfaceWidth) {
        out[0] = {0, 0, g.x, m_surfaceHeight};
        out[1] = {g.x + g.w, 0, m_surfaceWidth - g.x - g.w, m_surfaceHeight};
    } else {
        out[0] = {0, 0, m_surfaceWidth, g.y};
        out[1] = {0, g.y + g.h, m_surfaceWidth, m_surfaceHeight - g.y - g.h};
    }
    return 2;
}

common::Vec2 Letterbox::ToGame(common::Vec2 p) const {
    return {p.x - static_cast<float>(m_game.x), p.y - static_cast<float>(m_game.y)};
}

common::Vec2 Letterbox::WindowToGame(common::Vec2 p, int windowWidth, int windowHeight) const {
    const float sx = static_cast<float>(m_surfaceWidth) / static_cast<float>(std::max(1, windowWidth));
    const float sy = static_cast<float>(m_surfaceHeight) / static_cast<float>(std::max(1, windowHeight));
    return ToGame({p.x * sx, p.y * sy});
}

bool Letterbox::Contains(common::Vec2 p) const {
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(m_game.w) && p.y < static_cast<float>(m_game.h);
}

std::uint32_t Letterbox::BarPixel(common::Color colour) {
    const common::Color c = colour.Clamped();
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
    return 0xFF000000u | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

common::Vec2 Letterbox::Clamp(common::Vec2 p) const {
    return {std::clamp(p.x, 0.0f, static_cast<float>(m_game.w - 1)), std::clamp(p.y, 0.0f, static_cast<float>(m_game.h - 1))};
}

}  // namespace engine
