// The rasteriser's bytes, pinned: a table of quads of every kind the game
// draws (straight, turned, scaled, mirrored, cut by the canvas and by a
// clip at every edge, tinted, see-through, pies, gradients, tiny and huge),
// each drawn through every blend path the machine has, must hash to the
// value it always gave. A change to the row stepping or the blends that
// moves a single texel read or rounds one channel differently shows here,
// even where all the paths move together (which the tests comparing the
// paths with each other cannot see).
#include "engine/render/software_canvas.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

namespace {

using common::Color;
using engine::QuadDesc;
using engine::Texture;

constexpr int kW = 160, kH = 120;

// Raw mt19937 words only: the C++ standard fixes the engine's output, not the
// distributions', and these bytes must not change with the library.
std::shared_ptr<Texture> MakeTexture(
    int w, int h, const std::function<std::uint32_t(int, int, std::mt19937&)>& texel,
    std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y) * w + x] = texel(x, y, rng);
    return std::make_shared<Texture>(w, h, std::move(px));
}

// Premultiplied: every channel at most the alpha.
std::uint32_t Premultiplied(std::uint32_t a, std::mt19937& rng) {
    const auto c = [&] { return a ? rng() % (a + 1) : 0u; };
    const std::uint32_t r = c(), g = c(), b = c();
    return (a << 24) | (r << 16) | (g << 8) | b;
}

struct Textures {
    // Clear, see-through and opaque texels mixed.
    std::shared_ptr<Texture> sprite = MakeTexture(
        23, 17,
        [](int, int, std::mt19937& rng) {
            const std::uint32_t kind = rng() % 3;
            return Premultiplied(kind == 0 ? 0 : (kind == 1 ? 255 : rng() % 256), rng);
        },
        3);
    // Opaque and every texel its own: a read one texel off shows.
    std::shared_ptr<Texture> opaque = MakeTexture(
        37, 29, [](int, int, std::mt19937& rng) { return 0xFF000000u | (rng() & 0xFFFFFFu); }, 5);
    // Clear outside and in its middle, see-through at its rims: large clear
    // blocks for the rasteriser to skip.
    std::shared_ptr<Texture> ring = MakeTexture(
        96, 96,
        [](int x, int y, std::mt19937& rng) {
            const float d = std::hypot(x + 0.5f - 48, y + 0.5f - 48) / 48;
            const std::uint32_t a =
                d > 0.95f || d < 0.55f ? 0 : (d > 0.9f || d < 0.6f ? 1 + rng() % 254 : 255);
            return Premultiplied(a, rng);
        },
        7);
};

// A w x h quad from the corner (x, y), turned by `degrees` about it.
QuadDesc At(const Texture* tex, float x, float y, float w, float h, float degrees = 0) {
    const float r = degrees * 3.14159265f / 180;
    const common::Vec2 ex{std::cos(r) * w, std::sin(r) * w}, ey{-std::sin(r) * h, std::cos(r) * h};
    QuadDesc q;
    q.texture = tex;
    q.corners[0] = {x, y};
    q.corners[1] = q.corners[0] + ex;
    q.corners[2] = q.corners[1] + ey;
    q.corners[3] = q.corners[0] + ey;
    return q;
}

QuadDesc Tinted(QuadDesc q, Color c) {
    q.top = q.bottom = c;
    return q;
}

QuadDesc Mirrored(QuadDesc q, bool u, bool v) {
    if (u) std::swap(q.u0, q.u1);
    if (v) std::swap(q.v0, q.v1);
    return q;
}

struct Clip {
    int x = 0, y = 0, w = kW, h = kH;
};

struct Case {
    const char* name;
    std::uint64_t hash;
    std::function<std::vector<QuadDesc>(const Textures&)> quads;
    Clip clip = {};
};

std::uint64_t Fnv1a(std::span<const std::uint32_t> pixels) {
    std::uint64_t h = 1469598103934665603ull;
    for (const std::uint32_t p : pixels)
        for (int b = 0; b < 4; ++b) {
            h ^= (p >> (8 * b)) & 255;
            h *= 1099511628211ull;
        }
    return h;
}

// A busy backdrop under every case, so blends over it show their rounding.
std::vector<QuadDesc> Backdrop(const Textures& t) {
    return {Tinted(At(nullptr, 0, 0, kW, kH), Color{0.25f, 0.4f, 0.7f, 1}),
            Tinted(At(t.opaque.get(), 10, 8, 140, 104), Color{1, 1, 1, 0.6f})};
}

std::uint64_t Draw(const Case& c, const Textures& t, bool vectorised, bool wide) {
    engine::SoftwareCanvas canvas(kW, kH);
    canvas.SetVectorised(vectorised);
    canvas.SetWideVectors(wide);
    const std::vector<QuadDesc> quads = c.quads(t);
    // Three frames, the same quads each: a tint asked for again in a later
    // frame is drawn from its tinted copy of the texture from then on.
    for (int frame = 0; frame < 3; ++frame) {
        canvas.ResetClip();
        canvas.Begin(Color::Black());
        for (const QuadDesc& q : Backdrop(t)) canvas.DrawQuad(q);
        canvas.SetClip(c.clip.x, c.clip.y, c.clip.w, c.clip.h);
        for (const QuadDesc& q : quads) canvas.DrawQuad(q);
    }
    return Fnv1a(canvas.Pixels());
}

const engine::RadialFill kPie{0.62f, 40, true};
const engine::RadialFill kPieBack{0.3f, 0, false};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases{
        {"straight, texel for pixel", 0xbd437bcd8ad6598bull,
         [](const Textures& t) {
             return std::vector{At(t.sprite.get(), 20, 30, 23, 17),
                                At(t.opaque.get(), 70.5f, 40.25f, 37, 29)};
         }},
        {"straight, scaled up and down", 0x68f7d256ea644feaull,
         [](const Textures& t) {
             return std::vector{At(t.sprite.get(), 5, 5, 100, 71),
                                At(t.opaque.get(), 90, 60, 13, 9), At(t.ring.get(), 40, 50, 30, 30),
                                At(t.opaque.get(), 3, 80, 150, 11)};
         }},
        {"turned", 0xcbdcf81603abb77cull,
         [](const Textures& t) {
             return std::vector{
                 At(t.sprite.get(), 60, 10, 50, 40, 30), At(t.opaque.get(), 100, 60, 45, 45, 90),
                 At(t.sprite.get(), 50, 100, 30, 20, 200), At(t.opaque.get(), 20, 20, 120, 9, 3)};
         }},
        {"mirrored", 0x59f809951f18b3d6ull,
         [](const Textures& t) {
             return std::vector{Mirrored(At(t.opaque.get(), 10, 10, 70, 50), true, false),
                                Mirrored(At(t.opaque.get(), 85, 10, 70, 50), false, true),
                                Mirrored(At(t.sprite.get(), 40, 60, 60, 50, 25), true, true)};
         }},
        {"a part of the texture", 0xb79f836e1616e62bull,
         [](const Textures& t) {
             QuadDesc a = At(t.opaque.get(), 12, 14, 90, 70),
                      b = At(t.sprite.get(), 80, 50, 60, 60, 15);
             a.u0 = 0.25f, a.u1 = 0.6f, a.v0 = 0.1f, a.v1 = 0.9f;
             b.u0 = 0.5f, b.v1 = 0.5f;
             return std::vector{a, b};
         }},
        {"off every canvas edge", 0x69086c4efe7b6fc8ull,
         [](const Textures& t) {
             return std::vector{
                 At(t.opaque.get(), -20.3f, 30, 60, 40), At(t.opaque.get(), 130.6f, 50, 60, 40),
                 At(t.sprite.get(), 50, -25.7f, 50, 45, 10),
                 At(t.sprite.get(), 60, 95.2f, 70, 50, -12), At(t.ring.get(), -40, -40, 90, 90)};
         }},
        {"cut by a clip at every edge", 0x90a0b4da0374ebf9ull,
         [](const Textures& t) {
             return std::vector{
                 At(t.opaque.get(), 10, 30, 60, 40), At(t.opaque.get(), 110, 40, 45, 50),
                 At(t.sprite.get(), 50, 5, 60, 30, 20), At(t.sprite.get(), 40, 85, 80, 40, -8),
                 At(t.ring.get(), 30, 20, 100, 90, 5)};
         },
         Clip{31, 17, 97, 83}},
        {"tinted and see-through", 0x14d331ab4c5be96cull,
         [](const Textures& t) {
             return std::vector{
                 Tinted(At(t.sprite.get(), 5, 5, 70, 50), Color{1, 0.4f, 0.2f, 1}),
                 Tinted(At(t.opaque.get(), 60, 20, 80, 60), Color{1, 1, 1, 0.5f}),
                 Tinted(At(t.sprite.get(), 30, 60, 90, 50, 35), Color{0.3f, 0.9f, 0.6f, 0.7f}),
                 Tinted(At(t.opaque.get(), 100, 70, 50, 40, 60), Color{0.5f, 0.5f, 1, 1}),
                 Tinted(At(t.ring.get(), 20, 10, 120, 100, 12), Color{1, 0.8f, 0.3f, 0.8f})};
         }},
        {"plain colours", 0x3aec9a8142e627d1ull,
         [](const Textures&) {
             return std::vector{Tinted(At(nullptr, 10, 10, 60, 40), Color{0.9f, 0.1f, 0.2f, 1}),
                                Tinted(At(nullptr, 40, 30, 90, 70), Color{0.1f, 0.8f, 0.3f, 0.45f}),
                                Tinted(At(nullptr, 90, 10, 40, 40, 30), Color{1, 1, 0, 0.3f}),
                                Tinted(At(nullptr, 5, 90, 150, 20), Color{0, 0, 0, 0})};
         }},
        {"gradients and pies", 0x40133a54c3797dc8ull,
         [](const Textures& t) {
             QuadDesc g = At(t.sprite.get(), 10, 10, 80, 60, 10),
                      pie = At(t.ring.get(), 70, 20, 80, 80);
             g.top = Color{1, 0, 0, 1};
             g.bottom = Color{0, 0, 1, 0.5f};
             pie.radial = &kPie;
             QuadDesc back =
                 Tinted(At(t.opaque.get(), 20, 60, 60, 50, 20), Color{0.8f, 0.8f, 1, 0.9f});
             back.radial = &kPieBack;
             return std::vector{g, pie, back};
         }},
        {"tiny", 0xdac122b789359908ull,
         [](const Textures& t) {
             return std::vector{
                 At(t.opaque.get(), 10, 10, 1, 1),     At(t.sprite.get(), 20.4f, 20.4f, 0.4f, 0.4f),
                 At(t.opaque.get(), 30, 30, 3, 2, 45), At(t.ring.get(), 40, 40, 5, 5),
                 At(nullptr, 50.5f, 50.5f, 1, 1),      At(t.opaque.get(), 60, 60, 7, 0.0001f)};
         }},
        {"huge", 0x68f8b97f8bab888full,
         [](const Textures& t) {
             return std::vector{
                 Tinted(At(t.sprite.get(), -3000, -2000, 6000, 5000), Color{1, 1, 1, 0.5f}),
                 At(t.ring.get(), -200, -300, 600, 700, 17),
                 At(t.opaque.get(), -1e5f, 50, 2e5f, 3)};
         }},
        {"rings large, straight and turned", 0x5d547ad1fa1072c9ull,
         [](const Textures& t) {
             return std::vector{
                 At(t.ring.get(), 5, 5, 150, 110), At(t.ring.get(), 40, 0, 120, 120, 33),
                 Mirrored(Tinted(At(t.ring.get(), 0, 20, 140, 90), Color{0.6f, 1, 0.6f, 1}), true,
                          false)};
         }},
    };
    return cases;
}

// Every path the machine has: eight at a time (where it has AVX2), four
// at a time, one by one.
TEST(QuadPixels, EveryKindOfQuadDrawsTheBytesItAlwaysDrew) {
    const Textures t;
    for (const Case& c : Cases()) {
        const std::uint64_t wide = Draw(c, t, true, true);
        char got[32];
        std::snprintf(got, sizeof got, "0x%016llxull", static_cast<unsigned long long>(wide));
        EXPECT_EQ(wide, c.hash) << c.name << ": drew " << got;
        EXPECT_EQ(Draw(c, t, true, false), wide) << c.name << ", four at a time";
        EXPECT_EQ(Draw(c, t, false, false), wide) << c.name << ", one by one";
    }
}

}  // namespace
