// One prize as the game handles it, and the two records the backend's tables
// are read into.
#pragma once

#include <string>

#include "common/json.hpp"
#include "economy/reward_category.hpp"

namespace economy {

// One entry of a weighted table. Read by field name; absent fields stay 0.
struct OriginalReward {
    int type = 0;
    float amount = 0;
    int level = 0;
    int create_weight = 0;
    int show_weight = 0;

    // False (with the reason) when the entry is not an object or a field has
    // the wrong shape.
    static bool FromJson(const common::Json& j, OriginalReward& out, std::string& error);
};

// One entry of the fixed-prize list.
struct OriginalFixedReward {
    int type = 0;
    float amount = 0;
    int level = 0;
    int fixed_num = 0;

    static bool FromJson(const common::Json& j, OriginalFixedReward& out, std::string& error);
};

class Reward {
public:
    Reward() = default;
    explicit Reward(const OriginalReward& original);
    explicit Reward(const OriginalFixedReward& original);

    RewardCategory category = RewardCategory::none;
    float amount = 0;
    RewardLevel level = RewardLevel::none;
    // fixed_num of a fixed prize; 0 for a drawn one.
    int step = 0;
    // Position of the drawn entry in its section; -1 when not drawn.
    int _index = -1;

    // "chip_icon", "money_level2_icon", "fruit12_icon".
    std::string IconName() const;
    // "1,234" coins, "$0.5", "+3" fruits, "10" balls.
    std::string ShowText() const;
    // "Category: chip, Amount: 100, Level: none, Step: 0, Iconname: chip_icon".
    std::string ToString() const;
};

}  // namespace economy
