/*
 * Gives the reward enums their names for logs and icon lookups, and checks raw type numbers before
 * they are stored as prizes. Each function works on its argument alone, with no shared state.
 */
#include "economy/reward_category.hpp"

namespace economy {

bool IsRewardCategory(int type) {
    switch (type) {
    case 0: case 1: case 2: case 1000: case 1001: case 2000: case 3000: return true;
    // Covers the fruit numbers, both ends included: 2001 and 2025 pass, 2026 does not. Zero passes
    // through the cases above, so "none" counts as a known type.
    default: return type >= 2001 && type <= 2025;
    }
}

bool IsFruit(RewardCategory category) {
    const int v = static_cast<int>(category);
    return v >= 2001 && v <= 2025;
}

std::string CategoryName(RewardCategory category) {
    switch (category) {
    case RewardCategory::none: return "none";
    case RewardCategory::money: return "money";
    case RewardCategory::chip: return "chip";
    case RewardCategory::normalReward: return "normalReward";
    case RewardCategory::ball: return "ball";
    case RewardCategory::fruitReward: return "fruitReward";
    case RewardCategory::eventReward: return "eventReward";
    default: break;
    }
    // Fruits have no case above, so the name is computed: 2012 - 2000 gives "fruit12".
    if (IsFruit(category)) return "fruit" + std::to_string(static_cast<int>(category) - 2000);
    return std::to_string(static_cast<int>(category));
}

std::string LevelName(RewardLevel level) {
    switch (level) {
    case RewardLevel::none: return "none";
    case RewardLevel::level1: return "level1";
    case RewardLevel::level2: return "level2";
    case RewardLevel::level3: return "level3";
    }
    // Reached only by a value cast from a number without an enumerator, which then shows as that
    // number.
    return std::to_string(static_cast<int>(level));
}

std::string SourceName(RewardGetterSource source) {
    switch (source) {
    case RewardGetterSource::none: return "none";
    case RewardGetterSource::normal: return "normal";
    case RewardGetterSource::turntable: return "turntable";
    case RewardGetterSource::luckyTurntable: return "luckyTurntable";
    case RewardGetterSource::slots: return "slots";
    }
    return std::to_string(static_cast<int>(source));
}

std::string SourceKey(RewardGetterSource source) { return std::to_string(static_cast<int>(source)); }

}  // namespace economy
