// Server data handed from the inner message centre to the parts of the game
// that consume it. A consumer implements IInnerMsgDealer and registers for the
// message types it wants; the data is the JSON value of one reply key, exactly
// as the reader gave it (member order kept).
#pragma once

#include <utility>

#include "common/json.hpp"

namespace common {

enum class InnerMessageType : int {
    Balance = 0,
    CashList = 1,
    Checkpoint = 2,
    AdRatio = 3,
    Login = 4,
    FixedAward = 5,
    Fruit = 6,
    SpecialEvent = 7,
    WithdrawHistory = 8,
    RewardConfig = 9,
};

class InnerMsg {
public:
    InnerMsg() = default;
    // The type is set afterwards by whoever routes the message.
    explicit InnerMsg(Json value) : data(std::move(value)) {}

    InnerMessageType msgType = InnerMessageType::Balance;
    Json data;
};

class IInnerMsgDealer {
public:
    virtual ~IInnerMsgDealer() = default;
    // Receives one message of a type this dealer registered for.
    virtual void DealMsg(const InnerMsg& msg) = 0;
};

}  // namespace common
