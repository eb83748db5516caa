/*
 * Tests the aiming rules from touch to landing: the gates that decide what a touch means, the ray
 * that bounces off the walls, the choice of a free cell beside the bubble hit, and the dots drawn
 * along the path. Trace needs a physics world and a board that agree, so AimBoard builds colliders
 * from the loaded cells and maps each collider back to its node. ChooseLanding needs only a board
 * and a function from cell to position, so its tests go without physics and can place cells
 * wherever a tie is wanted.
 */
#include "play/aim_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>

#include "board/app_const.hpp"
#include "board/node_manager.hpp"
#include "play/board_geometry.hpp"

namespace {

using BubblesCore::AppConst;
using BubblesCore::NodeManager;
using BubblesCore::NodeType;
using play::AimRules::ChooseLanding;
using play::AimRules::Trace;
using play::Vec2;

constexpr int kRayLayer = 11;
const Vec2 kShooter{0.0f, -6.4f};

Vec2 Rotate(Vec2 v, float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}

// A board with bubble colliders where its cells are and the two side walls.
class AimBoard {
public:
    AimBoard() {
        // The box is centred at 5.39 and 0.98 wide, so its inner face lies at 5.39 - 0.49 = 4.9,
        // where the bounce test expects its points.
        m_leftWall = m_world.AddBox({-5.39f, 5.0f}, {0.98f, 40.0f}, 0.0f, kRayLayer);
        m_rightWall = m_world.AddBox({5.39f, 5.0f}, {0.98f, 40.0f}, 0.0f, kRayLayer);
    }

    // Rows of the chunk text, top line first; F comes from the bottom line.
    void Load(const std::string& text) {
        m_board.LoadLevel(text, {});
        // Colliders are made once, from the nodes present now. A node created on the board later
        // would be invisible to the ray.
        m_board.ForEachNode([&](const BubblesCore::Node& n) {
            const common::Vec3 p = play::CellPos(n.X, n.Y, m_board.FirstRowColumnCount());
            const engine::ShapeId id = m_world.AddCircle(p.XY(), 0.59f, kRayLayer);
            m_ids[id.slot] = n.ID;
        });
    }

    play::AimContext Context() {
        // The context points into this object and its functions capture it, so the AimBoard must
        // outlive every context it hands out.
        play::AimContext ctx;
        ctx.world = &m_world;
        ctx.layerMask = engine::LayerMask(kRayLayer);
        ctx.board = &m_board;
        ctx.classify = [this](const engine::RayHit& hit) -> std::optional<play::RayTarget> {
            if (hit.shape == m_leftWall || hit.shape == m_rightWall) return play::RayTarget{true, ""};
            // Whatever is not a wall must be a bubble added by Load; an unknown slot makes at()
            // throw instead of passing as a hit.
            return play::RayTarget{false, m_ids.at(hit.shape.slot)};
        };
        ctx.cellToWorld = [this](int x, int y) {
            return play::CellPos(x, y, m_board.FirstRowColumnCount()).XY();
        };
        return ctx;
    }

    NodeManager& Board() { return m_board; }

private:
    NodeManager m_board;
    engine::PhysicsWorld2D m_world;
    engine::ShapeId m_leftWall, m_rightWall;
    std::map<std::uint32_t, std::string> m_ids;
};

const std::string kLong = "1|2|3|4|5|1|2|3|4|5|1";
const std::string kShort = "2|3|4|5|1|2|3|4|5|1";
const std::string kEmptyLong = "0|0|0|0|0|0|0|0|0|0|0";
const std::string kEmptyShort = "0|0|0|0|0|0|0|0|0|0";

// A chunk of `count` rows, the bottom one long (F = 11), with bubbles only in
// the rows listed (0 = bottom).
std::string Rows(int count, std::initializer_list<int> filled) {
    std::string text;
    // Counts down because the text starts with the top row. Even rows are long since row 0, the
    // bottom one, is long.
    for (int i = count - 1; i >= 0; --i) {
        const bool full = std::find(filled.begin(), filled.end(), i) != filled.end();
        const bool isLong = i % 2 == 0;
        text += (full ? (isLong ? kLong : kShort) : (isLong ? kEmptyLong : kEmptyShort)) + "\n";
    }
    return text;
}

TEST(AimGates, TouchMustBeAboveTheShooterByMinSendY) {
    // The limit is strict: a touch exactly 0.6 above the shooter is still too low, and 0.61 is
    // enough.
    EXPECT_FALSE(play::AimRules::HighEnough({1.0f, kShooter.y + 0.6f}, kShooter));
    EXPECT_FALSE(play::AimRules::HighEnough({1.0f, kShooter.y - 3.0f}, kShooter));
    EXPECT_TRUE(play::AimRules::HighEnough({1.0f, kShooter.y + 0.61f}, kShooter));
}

TEST(AimGates, SwapAreaIsASquaredDistanceBelowChangeBubbleR) {
    struct Case {
        Vec2 touch;
        bool swaps;
    } cases[] = {
        {{0.0f, 0.0f}, true},
        {{1.4f, 0.0f}, true},    // 1.96 < 2.2
        {{1.0f, 1.09f}, true},   // 2.1881
        {{1.5f, 0.0f}, false},   // 2.25
        {{0.0f, -1.49f}, false}, // 2.2201
    };
    // Each touch is an offset from the shooter. The limit applies to the squared distance, so the
    // radius is about 1.48 in every direction, also below the shooter.
    for (const Case& c : cases)
        EXPECT_EQ(play::AimRules::IsSwapTouch(kShooter + c.touch, kShooter), c.swaps) << c.touch.x << "," << c.touch.y;
}

TEST(AimGates, MovingLessThanOneDegreeKeepsThePath) {
    const Vec2 d = Vec2{0.3f, 1.0f}.Normalized();
    EXPECT_TRUE(play::AimRules::SameDirection(Rotate(d, 0.9f), d));
    EXPECT_FALSE(play::AimRules::SameDirection(Rotate(d, 1.1f), d));
    EXPECT_FALSE(play::AimRules::SameDirection(d, {}));  // nothing remembered yet
}

TEST(AimTrace, HittingNothingEndsTwoUnitsOutAndPlacesNothing) {
    AimBoard b;
    b.Load(Rows(2, {}));
    // Straight up from x = 0 the ray meets neither wall nor bubble, so the path is just the
    // shooter and an end point at y = -6.4 + 2 = -4.4.
    const play::AimTrace t = Trace(b.Context(), kShooter, {0.0f, 1.0f});
    ASSERT_EQ(t.keyPoints.size(), 2u);
    EXPECT_FALSE(t.willMatch);
    EXPECT_FLOAT_EQ(t.tagPos.y, kShooter.y + 2.0f);
}

TEST(AimTrace, FirstHitAboveFifteenPlacesNothing) {
    AimBoard b;
    // Only row 20 (y = 17.06, lowest edge 16.47) holds bubbles.
    b.Load(Rows(21, {20}));
    const play::AimTrace t = Trace(b.Context(), kShooter, {0.0f, 1.0f});
    EXPECT_FALSE(t.willMatch);
    // The end point is not clamped to the limit: it stays where the path really ends, beyond
    // RayMaxY.
    EXPECT_GT(t.tagPos.y, AppConst::RayMaxY);
    EXPECT_EQ(t.keyPoints.back(), t.tagPos);
}

TEST(AimTrace, TwoBouncesGiveFourPointsWithTheBouncesOnTheWallFaces) {
    AimBoard b;
    b.Load(Rows(9, {8}));
    // Shallow enough to cross the board twice before reaching row 8.
    const Vec2 dir = Vec2{1.5f, 1.0f}.Normalized();
    // At 1.5 across per 1 up, the ray meets the right wall near y = -3.13 and the left one near y
    // = 3.4. It then reaches the underside of row 8, about y = 6.23, near x = -0.65, well before a
    // third bounce.
    const play::AimTrace t = Trace(b.Context(), kShooter, dir);
    ASSERT_EQ(t.keyPoints.size(), 4u);
    EXPECT_NEAR(t.keyPoints[1].x, 4.9f, 1e-3f);
    EXPECT_NEAR(t.keyPoints[2].x, -4.9f, 1e-3f);
    EXPECT_TRUE(t.willMatch);
    EXPECT_FALSE(t.tagNodeId.empty());
    // The flight runs through both bounces and ends on the landing cell.
    const auto flight = play::AimRules::FlightPath(t);
    ASSERT_EQ(flight.size(), 4u);
    EXPECT_EQ(flight[1], t.keyPoints[1]);
    EXPECT_EQ(flight.back(), t.tagPos);
}

TEST(AimTrace, StraightShotLandsInAFreeCellBelowTheBubbleHit) {
    AimBoard b;
    b.Load(Rows(4, {0, 1, 2, 3}));
    const play::AimTrace t = Trace(b.Context(), kShooter, {0.0f, 1.0f});
    ASSERT_TRUE(t.willMatch);
    // A node id is its column and row joined by "*". Column 5 is the middle of the eleven,
    // straight above the shooter.
    EXPECT_EQ(t.tagNodeId, "5*0");
    // Straight up into the centre of (5, 0): both lower cells are equally near
    // in exact arithmetic; whichever wins, it is a row-(-1) cell under it.
    EXPECT_EQ(t.matchY, -1);
    EXPECT_TRUE(t.matchX == 4 || t.matchX == 5);
    // The neighbours of (5, 0) in its own row are filled, so only the row below can take the shot.
    EXPECT_FALSE(b.Board().IsHadNode(t.matchX, t.matchY));
}

// Four candidate cells placed at the same distance from the hit point: the
// tie goes to right, then down-right, then down-left, then left.
TEST(AimLanding, EqualDistancesGoToTheEarlierSlot) {
    struct Case {
        std::vector<std::pair<int, int>> occupied;  // cells filled around (5, 2)
        std::pair<int, int> expected;
    } cases[] = {
        {{}, {6, 2}},
        {{{6, 2}}, {5, 1}},
        {{{6, 2}, {5, 1}}, {4, 1}},
        {{{6, 2}, {5, 1}, {4, 1}}, {4, 2}},
    };
    for (const Case& c : cases) {
        NodeManager board;
        // The top line becomes row 2, so the single bubble is at (5, 2) and the two empty rows
        // below it leave its lower neighbours free.
        std::string text = "0|0|0|0|0|1|0|0|0|0|0\n0|0|0|0|0|0|0|0|0|0\n0|0|0|0|0|0|0|0|0|0|0\n";
        board.LoadLevel(text, {});
        for (auto [x, y] : c.occupied) board.CreateNode(x, y, NodeType::RED, 0);
        BubblesCore::Node* node = board.FindNode(5, 2);
        ASSERT_NE(node, nullptr);
        node->FullNeighbor();
        // Every candidate one unit from the hit point at the origin.
        auto unitCircle = [](int x, int y) {
            // Only the distance counts, not the direction: (4, 1) is put above the origin although
            // it is a lower cell. With all four at distance 1, the order of the slots alone
            // decides.
            if (y == 2) return x > 5 ? Vec2{1.0f, 0.0f} : Vec2{-1.0f, 0.0f};
            return x == 5 ? Vec2{0.0f, -1.0f} : Vec2{0.0f, 1.0f};
        };
        const auto landing = ChooseLanding(board, *node, {0.0f, 0.0f}, unitCircle);
        ASSERT_TRUE(landing.has_value());
        EXPECT_EQ(std::make_pair(landing->x, landing->y), c.expected) << c.occupied.size() << " occupied";
    }
}

TEST(AimLanding, ColumnTenOfALongRowOffersNoRightCell) {
    NodeManager board;
    board.LoadLevel("0|0|0|0|0|0|0|0|0|0|1\n0|0|0|0|0|0|0|0|0|0\n0|0|0|0|0|0|0|0|0|0|0\n", {});
    BubblesCore::Node* node = board.FindNode(10, 2);
    ASSERT_NE(node, nullptr);
    auto world = [&](int x, int y) { return play::CellPos(x, y, board.FirstRowColumnCount()).XY(); };
    const Vec2 centre = world(10, 2);
    // The hit is on the right edge, which would favour a cell to the right, but column 10 is the
    // last of a long row. The short row below ends at column 9, so down-right is missing too. Of
    // the two cells left, down-left (9, 1) is nearer than left (9, 2).
    const auto landing = ChooseLanding(board, *node, centre + Vec2{0.59f, 0.0f}, world);
    ASSERT_TRUE(landing.has_value());
    EXPECT_EQ(landing->x, 9);
    EXPECT_EQ(landing->y, 1);
}

TEST(AimLanding, NoFreeCellGivesNothing) {
    NodeManager board;
    board.LoadLevel(kLong + "\n" + kShort + "\n" + kLong + "\n", {});
    BubblesCore::Node* node = board.FindNode(5, 2);
    auto world = [&](int x, int y) { return play::CellPos(x, y, board.FirstRowColumnCount()).XY(); };
    // Left, right and both lower neighbours are taken. The row above is empty, but a shot is not
    // placed there, so there is no landing.
    EXPECT_FALSE(ChooseLanding(board, *node, world(5, 2), world).has_value());
}

TEST(AimDots, DotsEveryPathPointDAndNoneOnShortSegments) {
    const auto dots = play::AimRules::LayDots({{0.0f, 0.0f}, {0.0f, 2.5f}, {0.5f, 2.5f}});
    ASSERT_EQ(dots.size(), 3u);  // floor(2.5 / 0.8) on the first segment, none on the 0.5 one
    // The three dots share the segment evenly, so they are 2.5 / 3 = 0.833 apart and not 0.8.
    EXPECT_FLOAT_EQ(dots[1].pos.y, 2.5f / 3.0f);
    // Each dot carries the end of its own segment, so the last dot still names the corner at (0,
    // 2.5), not the end of the path.
    EXPECT_EQ(dots[2].segmentEnd, (Vec2{0.0f, 2.5f}));
}

}  // namespace
