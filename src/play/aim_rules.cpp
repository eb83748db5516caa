/*
 * Turns an aim direction into a path, a landing cell and the points to draw or fly along. Trace
 * casts one ray after another, reflecting at walls, and hands the bubble it meets to
 * ChooseLanding. LayDots spaces dots along key points, while FlightPath swaps the last key point
 * for the landing point. No state is kept between calls.
 */
#include "play/aim_rules.hpp"

#include <cmath>

#include "board/app_const.hpp"
#include "common/log.hpp"

namespace play::AimRules {

using BubblesCore::AppConst;

bool HighEnough(Vec2 touch, Vec2 shooter) { return touch.y > shooter.y + AppConst::MinSendY; }

bool IsSwapTouch(Vec2 touch, Vec2 shooterCentre) {
    return (touch - shooterCentre).SqrLength() < AppConst::ChangeBubbleR;
}

bool SameDirection(Vec2 dir, Vec2 remembered) {
    // A zero vector stands for no remembered direction and matches nothing.
    if (remembered.x == 0.0f && remembered.y == 0.0f) return false;
    return std::fabs(common::Dot(dir, remembered)) >= AppConst::cos10;
}

std::optional<Landing> ChooseLanding(const BubblesCore::NodeManager& board, const BubblesCore::Node& node, Vec2 hit,
                                     const std::function<Vec2(int, int)>& cellToWorld) {
    static constexpr int kSlots[] = {2, 3, 4, 5};  // right, down-right, down-left, left
    std::optional<Landing> best;
    float bestDistance = 0.0f;
    const int f = board.FirstRowColumnCount();
    for (int slot : kSlots) {
        if (node.Neighbor(slot)) continue;
        const BubblesCore::Cell c = BubblesCore::Node::GetXYByID(slot, node.X, node.Y, f);
        if (c.x < 0 || c.x >= board.GetMaxX(c.y) || board.IsHadNode(c.x, c.y)) continue;
        const Vec2 centre = cellToWorld(c.x, c.y);
        const float d = (hit - centre).SqrLength();
        // The strict comparison keeps the earlier slot on a tie: squared distances 0.5, 0.3 and
        // 0.3 for slots 2, 3 and 4 settle on slot 3.
        if (!best || d < bestDistance) {
            best = Landing{c.x, c.y, centre};
            bestDistance = d;
        }
    }
    return best;
}

AimTrace Trace(const AimContext& ctx, Vec2 shooter, Vec2 dir) {
    AimTrace t;
    t.keyPoints.push_back(shooter);
    Vec2 start = shooter;
    // A ray that bounces between the walls without end cannot happen (it
    // climbs with every bounce), but a degenerate horizontal aim could; cap it.
    for (int bounce = 0; bounce < 64; ++bounce) {
        const auto hit = ctx.world->Raycast(start, dir, RayLength, ctx.layerMask);
        const std::optional<RayTarget> target = hit ? ctx.classify(*hit) : std::nullopt;
        if (!hit || !target) {
            const Vec2 end = start + dir * 2.0f;
            t.keyPoints.push_back(end);
            t.tagPos = end;
            t.willMatch = false;
            return t;
        }
        t.keyPoints.push_back(hit->point);
        // Tested before wall or bubble, so a hit above RayMaxY ends the path unmatched whatever
        // was struck.
        if (hit->point.y > AppConst::RayMaxY) {
            t.tagPos = hit->point;
            t.willMatch = false;
            return t;
        }
        t.willMatch = true;
        if (target->isWall) {
            // At a right-hand wall (0.6, 0.8) becomes (-0.6, 0.8). The next ray starts one unit
            // along it, clear of the wall, while the key point stays on the wall.
            const Vec2 normal = dir.x < 0.0f ? Vec2{1.0f, 0.0f} : Vec2{-1.0f, 0.0f};
            dir = common::Reflect(dir, normal);
            start = hit->point + dir;
            continue;
        }
        t.tagNodeId = target->bubbleId;
        const BubblesCore::Node* node = ctx.board->FindNode(target->bubbleId);
        const auto landing = node ? ChooseLanding(*ctx.board, *node, hit->point, ctx.cellToWorld) : std::nullopt;
        // willMatch is already true here and matchX and matchY keep their defaults, so callers
        // need noCandidate to tell this case apart.
        if (!landing) {
            common::LogInfo("不能找到停靠点！");
            t.noCandidate = true;
            return t;
        }
        t.matchX = landing->x;
        t.matchY = landing->y;
        t.tagPos = landing->centre;
        return t;
    }
    // Reached after 64 wall hits in a row.
    t.willMatch = false;
    t.tagPos = t.keyPoints.back();
    return t;
}

std::vector<PathDot> LayDots(const std::vector<Vec2>& keyPoints) {
    std::vector<PathDot> dots;
    for (std::size_t i = 0; i + 1 < keyPoints.size(); ++i) {
        const Vec2 a = keyPoints[i];
        const Vec2 b = keyPoints[i + 1];
        // Rounding down widens the gap: a segment of 3.5 spacings gets three dots, at 0, 1/3 and
        // 2/3 of its length. Its end gets none, as the next segment starts there.
        const int n = static_cast<int>(std::floor((b - a).Length() / AppConst::PathPointD));
        for (int j = 0; j < n; ++j) {
            const float f = static_cast<float>(j) / static_cast<float>(n);
            dots.push_back({a + (b - a) * f, a, b});
        }
    }
    return dots;
}

std::vector<Vec2> FlightPath(const AimTrace& trace) {
    // With no key points the path is tagPos alone.
    std::vector<Vec2> path(trace.keyPoints.begin(), trace.keyPoints.end() - (trace.keyPoints.empty() ? 0 : 1));
    path.push_back(trace.tagPos);
    return path;
}

}  // namespace play::AimRules
