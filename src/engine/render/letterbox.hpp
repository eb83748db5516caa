// Fitting the portrait game into a surface of any size: the largest
// rectangle of the game's 9:16 shape, centred, with bars filling the rest.
// The game then sees a screen of exactly that rectangle's size, so the
// camera and the UI lay out as on a phone and nothing is cropped; pointer
// positions are mapped through the same rectangle before the game sees them.
//
// Units: whole pixels of the surface (a window's drawable, a canvas), origin
// at the top left, y down. Used for a desktop window as it is resized and for
// a browser canvas sized to a phone's viewport alike.
#pragma once

#include "common/color.hpp"
#include "common/vector.hpp"

#include <cstdint>

namespace engine {

struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelBox&) const = default;
};

class Letterbox {
public:
    // The shape the game is laid out for (the 1080 x 1920 reference screen).
    static constexpr int kAspectWidth = 9;
    static constexpr int kAspectHeight = 16;

    Letterbox() = default;
    // The game's rectangle in a surface of that size (at least 1 x 1).
    static Letterbox Fit(int surfaceWidth, int surfaceHeight);

    const PixelBox& Game() const { return m_game; }
    int SurfaceWidth() const { return m_surfaceWidth; }
    int SurfaceHeight() const { return m_surfaceHeight; }
    bool HasBars() const { return m_game.w != m_surfaceWidth || m_game.h != m_surfaceHeight; }
    // The bars: none, or the two strips on either side of the game (left and
    // right, or above and below). Returns how many were written.
    int Bars(PixelBox out[2]) const;

    // A surface pixel position in the game's pixels; points on a bar land
    // outside 0..Game().w x 0..Game().h.
    common::Vec2 ToGame(common::Vec2 surfacePoint) const;
    // The same from a window's own coordinates, for a window whose surface
    // has more pixels than it has points (a high-density screen, a browser's
    // device pixel ratio).
    common::Vec2 WindowToGame(common::Vec2 windowPoint, int windowWidth, int windowHeight) const;
    bool Contains(common::Vec2 gamePoint) const;
    // A bar colour as the surface's 0xFFRRGGBB pixel (bars are opaque).
    static std::uint32_t BarPixel(common::Color colour);
    // The game point moved onto the game's rectangle (a drag that left it).
    common::Vec2 Clamp(common::Vec2 gamePoint) const;

private:
    PixelBox m_game{0, 0, 1, 1};
    int m_surfaceWidth = 1;
    int m_surfaceHeight = 1;
};

}  // namespace engine
