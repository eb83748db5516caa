/*
 * Turns one prize into a JSON object, keeping the amount as text, and ToString dumps that same
 * object.
 */
#include "economy/rewards_reward.hpp"

namespace economy {

common::Json RewardsReward::ToDictionary() const {
    common::Json j = common::Json::object();
    j["type"] = type;
    j["amount"] = amount;
    j["fixed_num"] = fixed_num;
    j["level"] = level;
    return j;
}

std::string RewardsReward::ToString() const { return ToDictionary().dump(); }

}  // namespace economy
