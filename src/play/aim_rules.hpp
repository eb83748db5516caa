// The aiming rules: where a shot from the shooter towards a point goes, which
// walls it bounces off, which bubble it meets and which free cell next to
// that bubble it lands in. Pure rules over a ray-cast world and the board
// model, so they can be checked without a scene.
//
// World coordinates, y up, x to the right. Walls and bubble views sit on the
// ray layer; a hit is told apart by the classify callback (wall, or the ID of
// the bubble hit).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/node_manager.hpp"
#include "common/vector.hpp"
#include "engine/physics/physics_world_2d.hpp"

namespace play {

using common::Vec2;

// What a ray hit.
struct RayTarget {
    bool isWall = false;
    std::string bubbleId;  // when not a wall
};

struct AimContext {
    const engine::PhysicsWorld2D* world = nullptr;
    std::uint32_t layerMask = 0;
    // Tells a wall from a bubble; nullopt for anything else (skipped as a miss).
    std::function<std::optional<RayTarget>(const engine::RayHit&)> classify;
    const BubblesCore::NodeManager* board = nullptr;
    // World centre of a cell (the board view's XY2WorldPos).
    std::function<Vec2(int x, int y)> cellToWorld;
};

struct AimTrace {
    // Shooter, every bounce, the end point.
    std::vector<Vec2> keyPoints;
    // Where the flight ends: the landing cell's centre, or the path's end.
    Vec2 tagPos;
    // The path ends on a bubble with a free cell beside it.
    bool willMatch = false;
    // The path ended on a bubble but no free cell beside it counts: the
    // previous drawing stays.
    bool noCandidate = false;
    std::string tagNodeId;
    int matchX = -20;
    int matchY = -10;
};

namespace AimRules {

constexpr float RayLength = 100.0f;

// A touch must be more than MinSendY above the shooter to aim.
bool HighEnough(Vec2 touch, Vec2 shooter);
// A touch this close to the shooter's centre swaps the bubbles.
bool IsSwapTouch(Vec2 touch, Vec2 shooterCentre);
// Less than a degree from the remembered direction: keep the path shown.
bool SameDirection(Vec2 dir, Vec2 remembered);

// Traces the path from the shooter along dir (unit length).
AimTrace Trace(const AimContext& ctx, Vec2 shooter, Vec2 dir);

// The landing cell beside the bubble at `node` for a ray that hit at `hit`:
// the nearest free cell among right, down-right, down-left and left, the
// earlier one winning on equal distances; nullopt when none is free.
struct Landing {
    int x = 0;
    int y = 0;
    Vec2 centre;
};
std::optional<Landing> ChooseLanding(const BubblesCore::NodeManager& board, const BubblesCore::Node& node, Vec2 hit,
                                     const std::function<Vec2(int, int)>& cellToWorld);

// One moving dot of the drawn path.
struct PathDot {
    Vec2 pos;
    Vec2 segmentStart;
    Vec2 segmentEnd;
};
// Dots every PathPointD along each segment, none on segments shorter than that.
std::vector<PathDot> LayDots(const std::vector<Vec2>& keyPoints);

// The points the flying bubble travels: every path point but the last, then
// the landing point.
std::vector<Vec2> FlightPath(const AimTrace& trace);

}  // namespace AimRules
}  // namespace play
