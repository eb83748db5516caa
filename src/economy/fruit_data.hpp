// FruitData: the player's fruit collection from the login reply ("fruits":
// fruit type number as text -> count), and the count of kinds owned that the
// fruit album shows (RefreshAllFruitNum).
#pragma once

#include <string>

#include "common/inner_msg.hpp"
#include "common/json.hpp"
#include "economy/reward_category.hpp"
#include "engine/scene/component.hpp"

namespace economy {

class FruitData : public engine::Component, public common::IInnerMsgDealer {
public:
    // Fruit: keeps the collection and refreshes the kinds count.
    void DealMsg(const common::InnerMsg& msg) override;
    // Counts the kinds with more than 0 and sends RefreshAllFruitNum.
    int RefreshFruitNum();
    // Adds a won fruit; false (collection unchanged) for a fruit it does not hold.
    bool AddFruitNum(RewardCategory type, float rewardValue);

    common::Json fruitDic = common::Json::object();
};

}  // namespace economy
