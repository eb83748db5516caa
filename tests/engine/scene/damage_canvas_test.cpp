#include "engine/render/damage_canvas.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

using engine::QuadDesc;

std::vector<std::uint32_t> PixelsOf(const engine::SoftwareCanvas& canvas) {
    const auto pixels = canvas.Pixels();
    return {pixels.begin(), pixels.end()};
}

QuadDesc Box(float x, float y, float size, common::Color c) {
    QuadDesc q;
    q.corners[0] = {x, y};
    q.corners[1] = {x + size, y};
    q.corners[2] = {x + size, y + size};
    q.corners[3] = {x, y + size};
    q.top = q.bottom = c;
    return q;
}

// A small texture with clear, see-through and opaque texels (premultiplied).
std::shared_ptr<engine::Texture> Sprite(std::mt19937& rng, int w, int h) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (auto& p : px) {
        const std::uint32_t kinds[3] = {0, 255, static_cast<std::uint32_t>(rng() % 256)};
        const std::uint32_t a = kinds[rng() % 3];
        const auto c = [&] { return a ? rng() % (a + 1) : 0; };
        p = (a << 24) | (c() << 16) | (c() << 8) | c();
    }
    return std::make_shared<engine::Texture>(w, h, std::move(px));
}

// An opaque picture with a see-through hole and a half-clear edge: quads of
// it hide whole tiles in places and not in others.
std::shared_ptr<engine::Texture> Panel(std::mt19937& rng, int w, int h) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool hole = x >= w / 2 && x < w / 2 + 5 && y >= h / 3 && y < h / 3 + 4;
            const std::uint32_t a = hole ? 0 : (x == w - 1 ? 128 : 255);
            const auto c = [&] { return a ? rng() % (a + 1) : 0; };
            px[static_cast<std::size_t>(y) * w + x] = (a << 24) | (c() << 16) | (c() << 8) | c();
        }
    return std::make_shared<engine::Texture>(w, h, std::move(px));
}

// A w x h quad from the corner (x, y), turned by `radians` about it.
QuadDesc Turned(float x, float y, float w, float h, float radians) {
    const common::Vec2 ex{std::cos(radians) * w, std::sin(radians) * w}, ey{-std::sin(radians) * h, std::cos(radians) * h};
    QuadDesc q;
    q.corners[0] = {x, y};
    q.corners[1] = q.corners[0] + ex;
    q.corners[2] = q.corners[1] + ey;
    q.corners[3] = q.corners[0] + ey;
    return q;
}

// A quad anywhere (partly off the canvas too), turned and scaled, with a
// plain tint, a gradient or a pie mask.
QuadDesc RandomQuad(std::mt19937& rng, const std::vector<std::shared_ptr<engine::Texture>>& textures,
                    const engine::RadialFill* radial) {
    std::uniform_real_distribution<float> pos(-20, 180), size(3, 60), large(30, 140), angle(0, 6.2832f), unit(0, 1);
    const bool big = rng() % 4 == 0;
    const float cx = pos(rng), cy = pos(rng), w = big ? large(rng) : size(rng), h = big ? large(rng) : size(rng);
    const float a = unit(rng) < 0.5f ? 0 : angle(rng);
    QuadDesc q = Turned(cx, cy, w, h, a);
    q.texture = rng() % 5 ? textures[rng() % textures.size()].get() : nullptr;
    if (big && rng() % 2) q.texture = textures.back().get();
    q.u0 = unit(rng) * 0.3f;
    q.v0 = unit(rng) * 0.3f;
    q.top = rng() % 3 ? common::Color::White() : common::Color{unit(rng), unit(rng), unit(rng), unit(rng)};
    q.bottom = rng() % 6 ? q.top : common::Color{unit(rng), unit(rng), unit(rng), 1};
    if (rng() % 8 == 0) q.radial = radial;
    return q;
}

void DrawFrame(engine::RenderBackend& b, const std::vector<QuadDesc>& quads, common::Color clear) {
    b.Begin(clear);
    for (const auto& q : quads) b.DrawQuad(q);
    b.End();
}

// Frames of quads that stay, move, appear, vanish, swap places and change
// tint, over a backdrop, some of them large and opaque enough to hide
// whole tiles, drawn both whole and through the tiles and their
// cached layer: every frame must match pixel for pixel, the four-at-a-time
// blend must match the plain one, and a frame equal to the last redraws
// nothing.
TEST(DamageCanvas, TiledRedrawsGiveExactlyTheFramesDrawnWhole) {
    std::mt19937 rng(5);
    const int w = 150, h = 130;  // edge tiles are partial
    std::vector<std::shared_ptr<engine::Texture>> textures;
    for (int i = 0; i < 5; ++i) textures.push_back(Sprite(rng, 4 + i * 7, 5 + i * 5));
    textures.push_back(Panel(rng, 41, 29));
    const engine::RadialFill radial{0.6f, 30, true};
    engine::SoftwareCanvas whole(w, h), plain(w, h), fourWide(w, h);
    plain.SetVectorised(false);
    fourWide.SetWideVectors(false);  // where the machine has AVX2, whole draws eight at a time
    engine::DamageCanvas tiled(w, h);
    // The same, drawn straight into a window's surface, which the window
    // makes anew half way (as after a resize).
    engine::DamageCanvas intoWindow(w, h);
    std::vector<std::uint32_t> surface(static_cast<std::size_t>(w) * h, 0x12345678u);
    intoWindow.DrawInto(surface.data(), w, h);

    std::vector<QuadDesc> quads{Box(0, 0, 150, common::Color{0.3f, 0.5f, 0.8f, 1})};  // a backdrop
    for (int i = 0; i < 40; ++i) quads.push_back(RandomQuad(rng, textures, &radial));
    common::Color clear{0.1f, 0.1f, 0.1f, 1};
    std::vector<QuadDesc> shown;
    for (int frame = 0; frame < 180; ++frame) {
        // Mostly settled, with a few things moving each frame and now and
        // then a burst of change (a pop, a new row, a new backdrop colour).
        const int changes = frame % 25 == 24 ? 15 : static_cast<int>(rng() % 4);
        for (int c = 0; c < changes; ++c) {
            const std::size_t i = 1 + rng() % (quads.size() - 1);
            switch (rng() % 5) {
                case 0: quads[i] = RandomQuad(rng, textures, &radial); break;
                case 1:
                    for (auto& p : quads[i].corners) p = p + common::Vec2{1.37f, -0.61f};
                    break;
                case 2: quads.erase(quads.begin() + static_cast<std::ptrdiff_t>(i)); break;
                case 3: quads.insert(quads.begin() + static_cast<std::ptrdiff_t>(i), RandomQuad(rng, textures, &radial)); break;
                default: std::swap(quads[i], quads[1 + rng() % (quads.size() - 1)]); break;
            }
        }
        if (frame == 60) clear = common::Color{0.2f, 0.1f, 0.1f, 1};
        // From frame 90 a panel's dim mask fades in over the whole picture,
        // under the quads drawn after it; it stays from frame 120 (long
        // enough for the tiles to cache what they can under it) and goes
        // at frame 150, the panel closed.
        shown = quads;
        if (frame >= 90 && frame < 150)
            shown.insert(shown.begin() + std::min<std::ptrdiff_t>(20, static_cast<std::ptrdiff_t>(shown.size())),
                         Box(-1, -1, 200, common::Color{0.05f, 0.02f, 0.1f, (std::min(frame, 120) - 89) * 0.03f}));
        DrawFrame(whole, shown, clear);
        DrawFrame(plain, shown, clear);
        DrawFrame(fourWide, shown, clear);
        DrawFrame(tiled, shown, clear);
        if (frame == 70) {
            surface.assign(surface.size(), 0x12345678u);
            intoWindow.DrawInto(surface.data(), w, h);
        }
        DrawFrame(intoWindow, shown, clear);
        ASSERT_EQ(PixelsOf(whole), PixelsOf(plain)) << "frame " << frame;
        ASSERT_EQ(PixelsOf(whole), PixelsOf(fourWide)) << "frame " << frame;
        ASSERT_EQ(PixelsOf(whole), PixelsOf(tiled.Canvas())) << "frame " << frame;
        ASSERT_EQ(PixelsOf(whole), surface) << "frame " << frame;
    }
    DrawFrame(tiled, shown, clear);
    EXPECT_TRUE(tiled.Damage().empty());
    EXPECT_EQ(tiled.PixelsRedrawn(), 0);
}

// A ring (clear outside and in its middle, see-through at its rims) and a
// frame with clear windows: big textures whose clear 8 x 8 blocks the
// rasteriser skips. Drawn large, small, turned, mirrored and tinted, over a
// busy picture, the result must equal the plain path's, which reads every
// texel.
std::shared_ptr<engine::Texture> Ring(std::mt19937& rng, int size) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(size) * size);
    const float c = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
            const std::uint32_t a = d > 0.95f || d < 0.55f ? 0 : (d > 0.9f || d < 0.6f ? rng() % 255 + 1 : 255);
            const auto ch = [&] { return a ? rng() % (a + 1) : 0; };
            px[static_cast<std::size_t>(y) * size + x] = (a << 24) | (ch() << 16) | (ch() << 8) | ch();
        }
    return std::make_shared<engine::Texture>(size, size, std::move(px));
}

TEST(SoftwareCanvas, SkippingClearBlocksDrawsWhatReadingEveryTexelDraws) {
    std::mt19937 rng(11);
    const auto ring = Ring(rng, 90);
    std::vector<std::uint32_t> framePx(70 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 70; ++x) {
            const bool window = (x % 24) > 3 && (y % 20) > 3;  // clear windows of 20 x 16 texels
            const std::uint32_t v = rng() % 256;
            framePx[static_cast<std::size_t>(y) * 70 + x] = window ? 0 : (0xFF000000u | (v << 16) | (v << 8) | 40);
        }
    const auto frame = std::make_shared<engine::Texture>(70, 48, std::move(framePx));
    std::vector<std::shared_ptr<engine::Texture>> busy{Sprite(rng, 9, 7), Sprite(rng, 13, 11)};
    std::uniform_real_distribution<float> pos(-40, 200), size(30, 260), angle(0, 6.2832f), unit(0, 1);
    for (int round = 0; round < 30; ++round) {
        engine::SoftwareCanvas fast(200, 180), plain(200, 180), fourWide(200, 180);
        plain.SetVectorised(false);
        fourWide.SetWideVectors(false);
        std::vector<QuadDesc> quads{Box(0, 0, 200, common::Color{0.2f, 0.3f, 0.4f, 1})};
        for (int i = 0; i < 12; ++i) quads.push_back(RandomQuad(rng, busy, nullptr));
        for (int i = 0; i < 6; ++i) {
            const float cx = pos(rng), cy = pos(rng), w = size(rng), h = rng() % 2 ? w : size(rng);
            const float a = rng() % 3 == 0 ? 0 : angle(rng);
            QuadDesc q = Turned(cx, cy, w, h, a);
            q.texture = rng() % 2 ? ring.get() : frame.get();
            if (rng() % 3 == 0) std::swap(q.u0, q.u1);  // mirrored
            if (rng() % 4 == 0) std::swap(q.v0, q.v1);
            q.top = q.bottom = rng() % 2 ? common::Color::White() : common::Color{unit(rng), unit(rng), unit(rng), unit(rng)};
            quads.push_back(q);
        }
        DrawFrame(fast, quads, common::Color::Black());
        DrawFrame(plain, quads, common::Color::Black());
        DrawFrame(fourWide, quads, common::Color::Black());
        ASSERT_EQ(PixelsOf(fast), PixelsOf(plain)) << "round " << round;
        ASSERT_EQ(PixelsOf(fast), PixelsOf(fourWide)) << "round " << round;
    }
}

// Every texel opaque and different from its neighbours, so a read one
// texel off (past a row's end into the next row, or before its start) shows
// in the picture. Quads of all sizes, short rows and long, with edges at
// every fraction of a pixel, turned or not, mirrored: the vector paths must
// read exactly the texels the plain path reads.
TEST(SoftwareCanvas, QuadEdgesReadTheTexelsThePlainPathReads) {
    std::mt19937 rng(5);
    std::vector<std::shared_ptr<engine::Texture>> textures;
    for (const auto& [w, h] : {std::pair{5, 4}, std::pair{37, 29}, std::pair{120, 90}}) {
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
        for (auto& p : px) p = 0xFF000000u | (rng() & 0xFFFFFFu);
        textures.push_back(std::make_shared<engine::Texture>(w, h, std::move(px)));
    }
    std::uniform_real_distribution<float> pos(-30, 150), size(3, 170), angle(0, 6.2832f), unit(0, 1);
    for (int round = 0; round < 40; ++round) {
        engine::SoftwareCanvas fast(180, 160), plain(180, 160), fourWide(180, 160);
        plain.SetVectorised(false);
        fourWide.SetWideVectors(false);
        std::vector<QuadDesc> quads;
        for (int i = 0; i < 10; ++i) {
            QuadDesc q = Turned(pos(rng), pos(rng), size(rng), size(rng), rng() % 2 ? 0 : angle(rng));
            q.texture = textures[rng() % textures.size()].get();
            if (rng() % 3 == 0) std::swap(q.u0, q.u1);
            if (rng() % 3 == 0) std::swap(q.v0, q.v1);
            if (rng() % 2) q.top = q.bottom = common::Color{unit(rng), unit(rng), unit(rng), unit(rng)};
            quads.push_back(q);
        }
        DrawFrame(fast, quads, common::Color::Black());
        DrawFrame(plain, quads, common::Color::Black());
        DrawFrame(fourWide, quads, common::Color::Black());
        ASSERT_EQ(PixelsOf(fast), PixelsOf(plain)) << "round " << round;
        ASSERT_EQ(PixelsOf(fast), PixelsOf(fourWide)) << "round " << round;
    }
}

// A panel that hides a block of tiles, over a backdrop that dims frame by
// frame and a sprite that moves beneath it: only the tiles not hidden are
// redrawn while the panel stays; when the panel's own quads change, or it
// goes, the tiles under it are drawn again. Every frame equals the whole
// draw.
TEST(DamageCanvas, ChangesHiddenUnderAnUnchangedPanelRedrawNothingThere) {
    const int t = engine::DamageCanvas::kTile;
    const int w = 10 * t, h = 8 * t;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(6 * t + 4) * (4 * t + 4), 0xFF336699u);
    const auto panel = std::make_shared<engine::Texture>(6 * t + 4, 4 * t + 4, std::move(px));
    std::mt19937 rng(3);
    const auto sprite = Sprite(rng, 9, 9);
    engine::DamageCanvas tiled(w, h);
    engine::SoftwareCanvas whole(w, h);
    const auto frame = [&](int i, float dim, bool withPanel, const common::Color& panelTint) {
        std::vector<QuadDesc> quads{Box(0, 0, static_cast<float>(w), common::Color{0.8f, 0.7f, 0.2f, 1})};
        QuadDesc moving = Turned(static_cast<float>(3 * t + i), static_cast<float>(3 * t), 12, 12, 0);
        moving.texture = sprite.get();
        quads.push_back(moving);
        quads.push_back(Box(0, 0, static_cast<float>(w), common::Color{0, 0, 0, dim}));
        if (withPanel) {
            // Two pixels over the block of 6 x 4 tiles on each side, so it
            // hides those tiles whole.
            QuadDesc q = Turned(static_cast<float>(2 * t - 2), static_cast<float>(2 * t - 2), static_cast<float>(6 * t + 4),
                                static_cast<float>(4 * t + 4), 0);
            q.texture = panel.get();
            q.top = q.bottom = panelTint;
            quads.push_back(q);
        }
        DrawFrame(tiled, quads, common::Color::Black());
        DrawFrame(whole, quads, common::Color::Black());
        EXPECT_EQ(PixelsOf(whole), PixelsOf(tiled.Canvas())) << "frame " << i;
    };
    const common::Color white = common::Color::White();
    frame(0, 0.1f, true, white);
    for (int i = 1; i <= 6; ++i) {
        frame(i, 0.1f + 0.05f * static_cast<float>(i), true, white);
        // The panel hides 6 x 4 tiles; all the others are dimmed again.
        EXPECT_EQ(tiled.PixelsRedrawn(), static_cast<std::int64_t>(10 * 8 - 6 * 4) * t * t) << "frame " << i;
    }
    frame(7, 0.5f, true, common::Color{0.9f, 0.9f, 0.9f, 1});  // the panel itself changes
    EXPECT_EQ(tiled.PixelsRedrawn(), static_cast<std::int64_t>(10 * 8) * t * t);
    frame(8, 0.5f, false, white);  // and goes: what was under it shows, in the 8 x 6 tiles it reached
    EXPECT_EQ(tiled.PixelsRedrawn(), static_cast<std::int64_t>(8 * 6) * t * t);
}

// Small things scattered over a large screen redraw their own tiles only,
// and the damage handed to the window covers exactly those tiles.
TEST(DamageCanvas, ScatteredSmallChangesStayInTheirTiles) {
    const int w = 540, h = 960, t = engine::DamageCanvas::kTile;
    engine::DamageCanvas tiled(w, h);
    std::vector<QuadDesc> quads{Box(0, 0, 960, common::Color{0.5f, 0.6f, 0.9f, 1})};
    const common::Color spark{1, 1, 0, 0.8f};
    for (int frame = 0; frame < 3; ++frame) {
        quads.resize(1);
        // Twelve 6-pixel sparks at far-apart places, each inside one tile.
        for (int i = 0; i < 12; ++i)
            quads.push_back(Box(static_cast<float>((i % 4) * 4 * t + 3 + frame * 2), static_cast<float>((i / 4) * 9 * t + 5), 6, spark));
        DrawFrame(tiled, quads, common::Color::Black());
    }
    EXPECT_EQ(tiled.PixelsRedrawn(), 12 * t * t);
    std::int64_t area = 0;
    for (const auto& r : tiled.Damage()) area += static_cast<std::int64_t>(r.w) * r.h;
    EXPECT_EQ(area, tiled.PixelsRedrawn());
    EXPECT_EQ(tiled.Damage().size(), 12u);
}

}  // namespace
