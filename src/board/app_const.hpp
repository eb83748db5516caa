// Gameplay constants shared by the board model, the views and the economy.
// Distances are in world units (one bubble is about one unit across), times in
// seconds. All values are exact: the views and the tests compare against them.
#pragma once

#include "common/prop_time_rules.hpp"

namespace BubblesCore {

struct AppConst {
    static constexpr int ColumnMaxCount = 11;
    static constexpr int ColumnMinCount = 10;
    static constexpr float Diameter = 0.98f;
    static constexpr float BubbleH = 0.853f;
    static constexpr int BombR = 2;
    static constexpr int VisibleRange = 2;
    static constexpr int MatchMinYRange = 20;
    static constexpr int BubbleTypeRangeY = 4;
    static constexpr float cos10 = 0.9998477f;
    static constexpr float MinSendY = 0.6f;
    static constexpr float RayMaxY = 15.0f;
    static constexpr float PathPointD = 0.8f;
    static constexpr float PathPointMoveSpeed = 0.5f;
    static constexpr float ChangeBubbleR = 2.2f;
    static constexpr float MatchEffectTimeInterval = 0.1f;
    static constexpr float MatchedEffectTime = 0.2f;
    static constexpr float DelayedTimeShowFireworks = 0.1f;
    static constexpr float DelayedTimeShowTurntable = 0.3f;
    static constexpr float DelayedTimeBomb = 0.1f;
    static constexpr float BombIntervalTime = 0.2f;
    static constexpr float MapMoveTime = 1.0f;
    static constexpr float FireWorksY = -5.0f;
    static constexpr float BallFallHideY = -7.5f;
    static constexpr float BallFallHideRange = 1.5f;
    static constexpr int GameRate = 60;

    // Reward economy.
    static constexpr int ShowTurntableBubbleCount = 7;
    // Prop time's rules live with the backend's copy of them (common/prop_time_rules.hpp).
    static constexpr float PropTime = static_cast<float>(common::kPropTimeSeconds);
    static constexpr int NoMatchedIntegral = common::kNoMatchPoints;
    static constexpr int TriggerConditionsIntegral = common::kPropTimeStartPoints;
    static constexpr const char* RewardIntegral = common::kPropTimePointsTable;
    static constexpr const char* DollarProbability = common::kDollarChanceTable;
    static constexpr int DollarPopRowCount = 20;
    static constexpr float RewardDollarCount = 0.01f;
};

}  // namespace BubblesCore
