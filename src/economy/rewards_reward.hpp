// One prize as uploaded to the backend with a reward report.
#pragma once

#include <string>

#include "common/json.hpp"

namespace economy {

class RewardsReward {
public:
    RewardsReward() = default;
    RewardsReward(int type, std::string amount, int level, int fixed_num)
        : type(type), amount(std::move(amount)), level(level), fixed_num(fixed_num) {}

    int type = 0;
    // The amount in the default float text ("0.5", "100").
    std::string amount;
    int level = 0;
    int fixed_num = 0;

    // {"type":…, "amount":"…", "fixed_num":…, "level":…} in that order.
    common::Json ToDictionary() const;
    std::string ToString() const;
};

}  // namespace economy
