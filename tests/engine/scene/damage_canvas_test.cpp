#include "engine/render/damage_canvas.hpp"

#include <gtest/gtest.h>

namespace {

engine::QuadDesc Box(float x, float y, float size, common::Color c) {
    engine::QuadDesc q;
    q.corners[0] = {x, y};
    q.corners[1] = {x + size, y};
    q.corners[2] = {x + size, y + size};
    q.corners[3] = {x, y + size};
    q.top = q.bottom = c;
    return q;
}

// Frames of moving, appearing, vanishing and re-ordered boxes, drawn both
// with full redraws and with damage tracking: every frame must match.
TEST(DamageCanvas, RedrawingOnlyTheDamageGivesTheSameFrames) {
    const int w = 64, h = 48;
    engine::SoftwareCanvas full(w, h);
    engine::DamageCanvas damage(w, h);
    const common::Color red{1, 0, 0, 1}, blue{0, 0, 1, 0.5f}, green{0, 1, 0, 1};
    for (int frame = 0; frame < 12; ++frame) {
        std::vector<engine::QuadDesc> quads{Box(4, 4, 20, green)};  // never moves
        quads.push_back(Box(static_cast<float>(frame * 3), 10, 12, red));
        if (frame % 4 != 3) quads.push_back(Box(30, 20, 16, blue));
        if (frame == 6) std::swap(quads[0], quads[1]);  // same quads, new order
        for (engine::RenderBackend* b : {static_cast<engine::RenderBackend*>(&full), static_cast<engine::RenderBackend*>(&damage)}) {
            b->Begin(common::Color{0.1f, 0.1f, 0.1f, 1});
            for (const auto& q : quads) b->DrawQuad(q);
            b->End();
        }
        ASSERT_EQ(full.Pixels(), damage.Canvas().Pixels()) << "frame " << frame;
        if (frame > 0 && frame != 6) {
            ASSERT_FALSE(damage.Damage().empty());
            EXPECT_LT(damage.Damage().front().w * damage.Damage().front().h, w * h) << "frame " << frame;
        }
    }
    // An unchanged frame redraws nothing.
    damage.Begin(common::Color{0.1f, 0.1f, 0.1f, 1});
    damage.DrawQuad(Box(4, 4, 20, green));
    damage.DrawQuad(Box(33, 10, 12, red));
    damage.DrawQuad(Box(30, 20, 16, blue));
    damage.End();
    damage.Begin(common::Color{0.1f, 0.1f, 0.1f, 1});
    damage.DrawQuad(Box(4, 4, 20, green));
    damage.DrawQuad(Box(33, 10, 12, red));
    damage.DrawQuad(Box(30, 20, 16, blue));
    damage.End();
    EXPECT_TRUE(damage.Damage().empty());
}

}  // namespace
