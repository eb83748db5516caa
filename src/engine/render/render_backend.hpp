// What draws a frame: textured quads in screen pixels (origin top left, y
// down). The software canvas rasterises them into memory (headless frames,
// screenshots); the SDL backend hands them to an SDL renderer (a window,
// accelerated or SDL's software renderer). Both get exactly the same calls.
#pragma once

#include "common/color.hpp"
#include "common/vector.hpp"
#include "engine/resources/texture.hpp"

namespace engine {

using common::Color;
using common::Vec2;

// A pie-shaped mask over the quad: `amount` (0..1) of a full turn, starting
// at `startDegrees` (0 = up from the centre, counter-clockwise positive),
// turning clockwise when `clockwise`.
struct RadialFill {
    float amount = 1;
    float startDegrees = 0;
    bool clockwise = true;
};

struct QuadDesc {
    const Texture* texture = nullptr;  // null draws a plain colour
    // Screen pixels: the corners that show texture (u0,v0), (u1,v0), (u1,v1), (u0,v1).
    Vec2 corners[4];
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // 0..1, v from the texture's top
    Color top = Color::White();            // tint along the v0 edge
    Color bottom = Color::White();         // tint along the v1 edge
    const RadialFill* radial = nullptr;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Begin(Color clear) = 0;
    virtual void DrawQuad(const QuadDesc& quad) = 0;
    virtual void End() = 0;
};

}  // namespace engine
