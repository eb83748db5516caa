// RewardDatas: the backend's prize tables for the turntable. The weighted
// tables ("normal_reward", configuration reply) are split into sections by a
// condition (the money balance); the fixed prizes ("fixed_reward", login
// reply) are served first, one at a time, until the turntable pays them.
// The tables are static and live for the run; main thread only.
//
// Where the tables have no answer (a condition below every section, an empty
// section, a source that was never configured) a draw gives nothing and logs
// a warning; callers then offer no spin.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "common/inner_msg.hpp"
#include "common/json.hpp"
#include "economy/reward.hpp"
#include "engine/resources/sprite_atlas.hpp"

namespace economy {

class RewardDatas : public common::IInnerMsgDealer {
public:
    // What a reward table is read up to: real tables have a handful of
    // money sections of about ten entries each.
    static constexpr std::size_t kMaxSections = 100;
    static constexpr std::size_t kMaxSectionEntries = 1000;
    // Loads the reward-icon atlas.
    void Init();
    // RewardConfig: both turntable sources; FixedAward: the turntable's queue.
    void DealMsg(const common::InnerMsg& msg) override;

    static void ConfigRewardData(RewardGetterSource source, const common::Json& normal_reward);
    static void ConfigFixedRewardData(RewardGetterSource source, const common::Json& fixed_reward);

    // The prize: the head of the fixed queue, else a weighted draw.
    static std::optional<Reward> GetAReward(float condition, RewardGetterSource source);
    static std::optional<Reward> GetRewardByConfig(float condition, RewardGetterSource source);
    // The prize first, then count - 1 decoys from the same section; empty
    // when the tables cannot give a full list.
    static std::vector<Reward> GetARewardWithShowList(float condition, int count, RewardGetterSource source);
    static std::vector<Reward> GetRewardShowList(float condition, int count, RewardGetterSource source) {
        return GetARewardWithShowList(condition, count, source);
    }
    // Whether a show list can be given for the condition (draws nothing).
    static bool CanDraw(float condition, RewardGetterSource source) { return FindThreshold(condition, source).has_value(); }
    // Looks at the head of the fixed queue without taking it.
    static bool GetAFixedReward(RewardGetterSource source, Reward& reward);
    // Takes the head once the turntable has paid it.
    static void ReleaseFixedReward(RewardGetterSource source);

    static engine::SpritePtr GetRewardIcon(const std::string& name);
    static std::string GetMoneyRewardIconName(bool isPropTime);
    static std::string GetChipRewardIconName() { return "chip_icon"; }
    static std::string GetBallRewardIconName() { return "ball_icon"; }
    static std::string GetFruitRewardIconName(RewardCategory category);

    // Empties every table (tests; the game never clears them).
    static void ResetForTests();

    static constexpr const char* ICON_ATLAS = "DynamicSprites/RewardIcons";

private:
    // The section threshold for the condition; nullopt (with a warning) when none applies.
    static std::optional<int> FindThreshold(float condition, RewardGetterSource source);

    // source -> thresholds in the order the backend listed them
    static inline std::map<RewardGetterSource, std::vector<int>> _SectionArrayDic;
    // source -> threshold -> entries / create weights / show weights (same positions)
    static inline std::map<RewardGetterSource, std::map<int, std::vector<OriginalReward>>> _OriginalConfigDic;
    static inline std::map<RewardGetterSource, std::map<int, std::vector<int>>> _WeightArray;
    static inline std::map<RewardGetterSource, std::map<int, std::vector<int>>> _ShowWeightArray;
    // source -> fixed prizes still to be given, first in first out
    static inline std::map<RewardGetterSource, std::deque<Reward>> _FixedConfigDic;
    static inline engine::SpriteAtlasPtr _RewardIconsAtlas;
};

}  // namespace economy
