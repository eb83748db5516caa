/*
 * Exercises the 2D world through its two queries: Raycast, which answers at once from the current
 * shapes, and CheckTriggers, which compares contacts with those of the previous check and reports
 * the differences. The ray tests share a fixture with two walls, while the trigger tests build
 * their own worlds. Because trigger events depend on the preceding check, the number and order of
 * CheckTriggers calls is part of what each trigger test sets up.
 */
#include "engine/physics/physics_world_2d.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace engine {
namespace {

constexpr int kRayLayer = 11;

// Two walls with inner faces at x = -4.9 and 4.9 and a row of bubbles above.
struct Board : ::testing::Test {
    // Has to stay ahead of left and right: members are initialised in declaration order, and both
    // ids come from calls on this world.
    PhysicsWorld2D world;
    // Only the addresses matter. They are handed over as user pointers and compared when a hit or
    // event comes back.
    int leftTag = 0, rightTag = 0, bubbleTag = 0;
    ShapeId left = world.AddBox({-5.39f, 0}, {0.98f, 40}, 0, kRayLayer, false, &leftTag);
    ShapeId right = world.AddBox({5.39f, 0}, {0.98f, 40}, 0, kRayLayer, false, &rightTag);
};

TEST_F(Board, RayReturnsTheNearestHitWithItsNormal) {
    const ShapeId near = world.AddCircle({0, 5}, 0.59f, kRayLayer, false, &bubbleTag);
    world.AddCircle({0, 8}, 0.59f, kRayLayer);
    // The direction has length 2, yet the distance is expected in world units: 5 - 0.59 = 4.41,
    // not half of it. The circle at y = 8 lies on the same ray and must lose to the nearer one.
    const auto hit = world.Raycast({0, 0}, {0, 2}, 100, LayerMask(kRayLayer));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->shape, near);
    EXPECT_EQ(hit->user, &bubbleTag);
    EXPECT_NEAR(hit->distance, 5 - 0.59f, 1e-5f);
    EXPECT_NEAR(hit->point.y, 5 - 0.59f, 1e-5f);
    EXPECT_NEAR(hit->normal.y, -1, 1e-5f);
}

TEST_F(Board, WallNormalsFaceTheRayAndReflectItBack) {
    struct Case {
        Vec2 direction;
        // A pointer to member, because the ids belong to the running fixture instance. The loop
        // resolves it with this->*.
        ShapeId Board::*wall;
        float x;
        float normalX;
    };
    const Case cases[] = {
        {{-1, 1}, &Board::left, -4.9f, 1},
        {{1, 1}, &Board::right, 4.9f, -1},
    };
    for (const auto& c : cases) {
        const auto hit = world.Raycast({0, 0}, c.direction, 100, LayerMask(kRayLayer));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->shape, this->*c.wall);
        EXPECT_NEAR(hit->point.x, c.x, 1e-4f);
        // The ray is diagonal, so it has climbed 4.9 by the time it has gone 4.9 sideways.
        EXPECT_NEAR(hit->point.y, 4.9f, 1e-4f);
        EXPECT_NEAR(hit->normal.x, c.normalX, 1e-6f);
        EXPECT_NEAR(hit->normal.y, 0, 1e-6f);
        const Vec2 bounced = common::Reflect(c.direction.Normalized(), hit->normal);
        EXPECT_NEAR(bounced.x, -c.direction.Normalized().x, 1e-6f);
    }
}

TEST_F(Board, LayerMaskDistanceTriggersAndDisabledShapesAreRespected) {
    // The circles are stacked along the ray so that each one before the target has its own reason
    // to be skipped: wrong layer at 2, trigger at 3, disabled at 4. Only the one at 6 may answer
    // the plain query.
    const ShapeId other = world.AddCircle({0, 2}, 0.5f, 3);
    const ShapeId trigger = world.AddCircle({0, 3}, 0.5f, kRayLayer, true);
    const ShapeId disabled = world.AddCircle({0, 4}, 0.5f, kRayLayer);
    world.SetEnabled(disabled, false);
    const ShapeId target = world.AddCircle({0, 6}, 0.5f, kRayLayer);

    auto hit = world.Raycast({0, 0}, {0, 1}, 100, LayerMask(kRayLayer));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->shape, target);
    // The target's near edge is at 6 - 0.5 = 5.5, just beyond this reach.
    EXPECT_FALSE(world.Raycast({0, 0}, {0, 1}, 5.4f, LayerMask(kRayLayer)));
    EXPECT_EQ(world.Raycast({0, 0}, {0, 1}, 100, LayerMask(kRayLayer), true)->shape, trigger);
    EXPECT_EQ(world.Raycast({0, 0}, {0, 1}, 100, kAllLayers)->shape, other);
    // A zero direction cannot be normalised, so it has to count as a miss even with shapes around.
    EXPECT_FALSE(world.Raycast({0, 0}, {0, 0}, 100, kAllLayers));
}

TEST_F(Board, RotatedBoxAndStartingInsideAShape) {
    PhysicsWorld2D w;
    // Turned by 45 degrees, the 2 by 2 box has its lowest corner half a diagonal below the centre,
    // at 5 - 1.414 = 3.586. The ray runs exactly into that corner, where two faces meet, so the
    // normal checked below also fixes which face wins the tie.
    const ShapeId diamond = w.AddBox({0, 5}, {2, 2}, 45, 0);
    const auto hit = w.Raycast({0, 0}, {0, 1}, 100, kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->shape, diamond);
    EXPECT_NEAR(hit->distance, 5 - std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(hit->normal.x, -std::sqrt(0.5f), 1e-4f);  // first face met: lower left, facing down-left...
    EXPECT_NEAR(hit->normal.y, -std::sqrt(0.5f), 1e-4f);

    // Starting inside there is no face to enter through, so the hit is at distance 0 and its
    // normal is the reversed ray direction.
    const auto inside = w.Raycast({0, 5}, {1, 0}, 100, kAllLayers);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->distance, 0);
    EXPECT_EQ(inside->normal, (Vec2{-1, 0}));
}

TEST_F(Board, RemovedShapesAreGoneAndTheirIdsStayDead) {
    const ShapeId a = world.AddCircle({0, 3}, 0.5f, kRayLayer);
    world.Remove(a);
    EXPECT_FALSE(world.Contains(a));
    const ShapeId b = world.AddCircle({0, 4}, 0.5f, kRayLayer);
    EXPECT_EQ(b.slot, a.slot);  // slot reused, generation moved on
    // Uses the dead id, whose slot now belongs to b. If only the slot were compared, b would jump
    // to (0, 1), so the generation has to be checked as well.
    world.SetPosition(a, {0, 1});
    EXPECT_EQ(world.Raycast({0, 0}, {0, 1}, 100, LayerMask(kRayLayer))->shape, b);
    EXPECT_EQ(world.Get(b)->position, (Vec2{0, 4}));
}

// ---------------------------------------------------------------------------

TEST(Triggers, EnterIsReportedOnceThenExitWhenContactEnds) {
    PhysicsWorld2D world;
    int borderUser = 0, ballUser = 0;
    const ShapeId border = world.AddBox({0, -8}, {12, 1}, 0, 0, true, &borderUser);
    const ShapeId ball = world.AddCircle({0, 0}, 0.59f, kRayLayer, false, &ballUser);
    EXPECT_TRUE(world.CheckTriggers().empty());

    int enters = 0;
    // The border's top is at -7.5, so a ball of radius 0.59 touches it from y = -6.91 down. The
    // first step in contact is -7, and the loop ends at -8.75, still touching: eight checks in
    // contact, but a single Enter.
    for (float y = 0; y > -9; y -= 0.25f) {
        world.SetPosition(ball, {0, y});
        for (const auto& e : world.CheckTriggers()) {
            if (e.phase != TriggerPhase::Enter) continue;
            ++enters;
            EXPECT_EQ(e.trigger, border);
            EXPECT_EQ(e.other, ball);
            EXPECT_EQ(e.otherUser, &ballUser);
        }
    }
    EXPECT_EQ(enters, 1);

    world.SetPosition(ball, {0, -20});
    const auto& exits = world.CheckTriggers();
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].phase, TriggerPhase::Exit);
}

TEST(Triggers, RemovingOrDisablingAShapeEndsItsContacts) {
    PhysicsWorld2D world;
    int user = 0;
    const ShapeId zone = world.AddCircle({0, 0}, 2, 0, true, &user);
    const ShapeId a = world.AddCircle({0, 0}, 0.5f, 0);
    const ShapeId b = world.AddCircle({1, 0}, 0.5f, 0);
    EXPECT_EQ(world.CheckTriggers().size(), 2u);

    world.Remove(a);
    world.SetEnabled(b, false);
    world.AddCircle({0, 0}, 0.5f, 0);  // reuses a's slot: must count as a new contact
    const auto events = world.CheckTriggers();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].phase, TriggerPhase::Exit);
    // The exit carries a's old id although the new circle already sits in that slot. Matching by
    // slot alone would see one unbroken contact and report neither this Exit nor the Enter.
    EXPECT_EQ(events[0].other, a);
    EXPECT_EQ(events[0].otherUser, nullptr);
    EXPECT_EQ(events[0].triggerUser, &user);
    EXPECT_EQ(events[1].phase, TriggerPhase::Exit);
    EXPECT_EQ(events[1].other, b);
    EXPECT_EQ(events[2].phase, TriggerPhase::Enter);
    EXPECT_EQ(events[2].trigger, zone);
}

// A check with nothing changed since the last one reuses its contacts: each
// kind of change must still be seen, after a few checks with none.
TEST(Triggers, EveryKindOfChangeIsSeenAfterQuietChecks) {
    struct Case {
        const char* what;
        std::function<void(PhysicsWorld2D&, ShapeId zone, ShapeId ball, ShapeId box)> change;
    };
    const Case cases[] = {
        {"moved", [](auto& w, ShapeId, ShapeId ball, ShapeId) { w.SetPosition(ball, {1.2f, 0}); }},
        {"grown", [](auto& w, ShapeId, ShapeId ball, ShapeId) { w.SetRadius(ball, 2.5f); }},
        {"box widened", [](auto& w, ShapeId, ShapeId, ShapeId box) { w.SetSize(box, {7, 7}); }},
        {"box turned", [](auto& w, ShapeId, ShapeId, ShapeId box) { w.SetAngle(box, 90); }},
        {"enabled", [](auto& w, ShapeId, ShapeId ball, ShapeId) {
             // Lets the ball enter and leave with checks in between, so those events are used up
             // and only the Enter caused by re-enabling is left for the caller.
             w.SetPosition(ball, {1.2f, 0});
             w.CheckTriggers();
             w.SetEnabled(ball, false);
             w.CheckTriggers();
             w.SetEnabled(ball, true);
         }},
        {"became a trigger", [](auto& w, ShapeId zone, ShapeId ball, ShapeId) {
             // With the zone switched to solid, neither shape is a trigger, so the overlap made
             // here gives no contact. Turning the flag back on must produce the Enter without
             // anything moving.
             w.SetTrigger(zone, false);
             w.SetPosition(ball, {1.2f, 0});
             w.CheckTriggers();
             w.SetTrigger(zone, true);
         }},
        {"added", [](auto& w, ShapeId, ShapeId, ShapeId) { w.AddCircle({0, 0}, 0.1f, 0); }},
    };
    for (const Case& c : cases) {
        PhysicsWorld2D world;
        // Nothing touches the zone at first: the ball is 3 away and the radii add up to 1.5, and
        // the box spans y 3.9 to 4.1. Moving the ball to 1.2 or growing it to 2.5 closes the gap.
        // Widening or turning the box stretches it down to y = 0.5, inside the zone's radius of 1.
        const ShapeId zone = world.AddCircle({0, 0}, 1, 0, true);
        const ShapeId ball = world.AddCircle({3, 0}, 0.5f, 0);
        const ShapeId box = world.AddBox({0, 4}, {7, 0.2f}, 0, 0);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(world.CheckTriggers().empty()) << c.what;
        c.change(world, zone, ball, box);
        const auto& events = world.CheckTriggers();
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].phase, TriggerPhase::Enter) << c.what;
        // The contact still exists here, but a lasting contact is no event.
        EXPECT_TRUE(world.CheckTriggers().empty()) << c.what;
    }
}

TEST(Triggers, TwoTriggersMakeOnePairAndNonTriggersNone) {
    PhysicsWorld2D world;
    const ShapeId first = world.AddBox({0, 0}, {2, 2}, 30, 0, true);
    const ShapeId second = world.AddBox({1.5f, 0}, {2, 2}, 0, 0, true);
    world.AddCircle({10, 0}, 1, 0);
    world.AddCircle({10.5f, 0}, 1, 0);
    const auto& events = world.CheckTriggers();
    ASSERT_EQ(events.size(), 1u);
    // When both shapes are triggers the pair is reported once, with the shape added first in the
    // trigger role. The two overlapping circles far to the right must add nothing.
    EXPECT_EQ(events[0].trigger, first);
    EXPECT_EQ(events[0].other, second);
}

}  // namespace
}  // namespace engine
