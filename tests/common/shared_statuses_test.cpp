// Statuses and kinds that the backend stores and sends as numbers and the game
// reads back: both sides take their names from one header, so a changed
// number would move both at once and no exchange between them would notice.
// These pin each name to the number on the wire.
#include <gtest/gtest.h>

#include "common/cash_card_kind.hpp"
#include "common/daily_free_spin_status.hpp"
#include "common/lucky_free_state.hpp"
#include "common/transaction_status.hpp"
#include "common/upgrade_kind.hpp"

namespace {

TEST(SharedStatuses, TurntableStatesAreTheLoginReplyNumbers) {
    EXPECT_EQ(common::kLuckyFreeSwitchedOn, 1);  // "open_active_turntable"
    // "active_turntable_status"
    EXPECT_EQ(common::kLuckyFreeNotEarned, 0);
    EXPECT_EQ(common::kLuckyFreeEarned, 1);
    EXPECT_EQ(common::kLuckyFreeSpun, 2);
    // "daily_free_turntable_status", the ordinary wheel's free spin
    EXPECT_EQ(common::kDailyFreeSpinWaiting, 0);
    EXPECT_EQ(common::kDailyFreeSpinUsed, 1);
}

TEST(SharedStatuses, UpgradeKindsAreTheVersionCheckNumbers) {
    EXPECT_EQ(common::kUpgradeNone, 0);
    EXPECT_EQ(common::kUpgradeNotNeeded, 1);
    EXPECT_EQ(common::kUpgradeForced, 2);
    EXPECT_EQ(common::kUpgradeOptional, 3);
}

TEST(SharedStatuses, TransactionStatusesKeepTheirNumbersAndNames) {
    struct Case {
        int status;
        int wire;
        const char* name;
    };
    const Case cases[] = {
        {common::kTransactionWaiting, 1, "Waiting"},   {common::kTransactionPending, 2, "Pending"},
        {common::kTransactionSuccess, 3, "Success"},   {common::kTransactionFailed, 4, "Failed"},
        {common::kTransactionAuditing, 103, "Auditing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, c.wire) << c.name;
        EXPECT_EQ(common::TransactionStatusName(c.wire), c.name);
    }
    // A status the backend adds later still shows as something.
    for (int unknown : {0, 5, 7, 102, -1}) EXPECT_EQ(common::TransactionStatusName(unknown), std::to_string(unknown));
}

TEST(SharedStatuses, CashCardKindsAreTheCashListNumbers) {
    struct Case {
        int kind;
        int wire;
        bool boughtWithBalance;
    };
    const Case cases[] = {
        {common::kCashCardMoney, 1, true},     {common::kCashCardCoin, 2, true},
        {common::kCashCardFruit20, 3, false},  {common::kCashCardFruit25, 101, false},
        {common::kCashCardSlots, 102, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kind, c.wire);
        EXPECT_EQ(common::BoughtWithBalance(c.wire), c.boughtWithBalance) << c.wire;
    }
    EXPECT_FALSE(common::BoughtWithBalance(0));
}

}  // namespace
