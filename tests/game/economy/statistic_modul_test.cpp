// Balances, the lucky-free counters, the fruit collection and the texts of
// large figures.
#include "economy/statistic_modul.hpp"

#include <cmath>
#include <cstdint>

#include "common/number_format.hpp"
#include "economy/fruit_data.hpp"
#include "economy/sl_long_int_helper.hpp"
#include "economy_fixture.hpp"

namespace {

using economy::CurrencyType;
using economy::StatisticModul;
using ui::UICommands;

// GoogleTest builds a new fixture object for each test, so the balances and counters in stats
// start afresh every time.
class Balances : public economytest::EconomyTest {
protected:
    static common::InnerMsg Msg(common::InnerMessageType type, common::Json data) {
        common::InnerMsg m(std::move(data));
        m.msgType = type;
        return m;
    }
    StatisticModul stats;
};

TEST_F(Balances, ABalanceMessageSetsCoinsBeforeMoneyAndTellsTheTopBarTheOldFigure) {
    // Gives the coins an old figure of 40 to report, then forgets the refresh this caused so that
    // only the message's own two are counted.
    stats.AddCurrency(CurrencyType::chip, 40, 0.2f);
    sent.clear();
    stats.DealMsg(Msg(common::InnerMessageType::Balance, {{"chips", "1200"}, {"money", "3.25"}}));
    const auto bars = Sent(UICommands::RefreshHUDTopBar);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(Arg<CurrencyType>(bars[0], 0), CurrencyType::chip);
    // Argument 1 is the new balance and argument 3 the one before it: 1200 after 40.
    EXPECT_EQ(Arg<float>(bars[0], 1), 1200);
    EXPECT_EQ(Arg<float>(bars[0], 2), 0);
    EXPECT_EQ(Arg<float>(bars[0], 3), 40);
    EXPECT_EQ(Arg<CurrencyType>(bars[1], 0), CurrencyType::money);
    EXPECT_EQ(Arg<float>(bars[1], 1), 3.25f);
    // Money is held in millionths, so 3.25 becomes 3,250,000.
    EXPECT_EQ(stats.Dollar().CurrentMicros(), 3'250'000);
}

TEST_F(Balances, AMalformedBalanceKeepsWhatWasStored) {
    // Coins are stored before the money is read, so the 10 stays although "lots" is not a number.
    stats.DealMsg(Msg(common::InnerMessageType::Balance, {{"chips", "10"}, {"money", "lots"}}));
    EXPECT_EQ(stats.Coin().CurrentCurrency(), 10);
    EXPECT_EQ(stats.Dollar().CurrentMicros(), 0);
    // Without "chips" the message stops at its first figure: even the valid money value is not
    // stored.
    stats.DealMsg(Msg(common::InnerMessageType::Balance, {{"money", "1"}}));
    EXPECT_EQ(stats.Coin().CurrentCurrency(), 10);
    EXPECT_EQ(stats.Dollar().CurrentMicros(), 0);
}

TEST_F(Balances, AmountsStayWithinATrillionAndNoSumOverflows) {
    using economy::kMaxMicros;
    using economy::Micros;
    struct Parse {
        const char* text;
        bool ok;
        Micros micros;
    } parses[] = {
        {"0.01", true, 10'000},
        {"1e3", true, 1'000'000'000},
        {"1000000000000", true, kMaxMicros},
        {"1000000000000.000001", false, 0},
        {"10000000000000", false, 0},            // a login balance of 1e13
        {"9223372036854775807", false, 0},       // would multiply past 64 bits
        {"99999999999999999999999", false, 0},
        {"1e30", false, 0},
        {"-1e13", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& p : parses) {
        Micros m = -1;
        EXPECT_EQ(economy::ParseMicros(p.text, m), p.ok) << p.text;
        if (p.ok) {
            EXPECT_EQ(m, p.micros) << p.text;
        }
    }
    EXPECT_EQ(economy::ToMicros(1e30), kMaxMicros);
    EXPECT_EQ(economy::ToMicros(-1e30), -kMaxMicros);
    EXPECT_EQ(economy::ToMicros(std::nan("")), 0);
    EXPECT_EQ(economy::ToMicros(INFINITY), kMaxMicros);
    EXPECT_EQ(economy::AddClamped(INT64_MAX, INT64_MAX), kMaxMicros);
    EXPECT_EQ(economy::AddClamped(INT64_MIN, -1), -kMaxMicros);

    // A balance at the top takes a shot's coins and a 1e30 prize and stays there.
    stats.ChangeCurrencyToMicros(CurrencyType::chip, INT64_MAX, 0);
    stats.AddCurrency(CurrencyType::chip, 130, 0);
    stats.AddCurrency(CurrencyType::chip, 1e30f, 0);
    EXPECT_EQ(stats.Coin().CurrentMicros(), kMaxMicros);
    EXPECT_EQ(common::FormatN0(economy::FromMicros(stats.Coin().CurrentMicros())), "1,000,000,000,000");

    // Out-of-range and negative login balances are refused like unreadable ones.
    stats.ChangeCurrencyToMicros(CurrencyType::chip, 5'000'000, 0);
    for (const char* bad : {"1e13", "-3", "nan"}) {
        stats.DealMsg(Msg(common::InnerMessageType::Balance, {{"chips", bad}, {"money", "1"}}));
        EXPECT_EQ(stats.Coin().CurrentMicros(), 5'000'000) << bad;
    }
}

TEST_F(Balances, DollarAwardsAddUpExactly) {
    // Each award has to land as exactly 10,000 millionths. A running float total would drift,
    // because 0.01 has no exact binary form.
    for (int i = 0; i < 1000; ++i) stats.AddCurrency(CurrencyType::money, 0.01f, 0.2f);
    EXPECT_EQ(stats.Dollar().CurrentMicros(), 10'000'000);
    EXPECT_EQ(common::FormatMoney(stats.Dollar().CurrentCurrency()), "10");
    stats.AddCurrency(CurrencyType::none, 5, 0);  // no such balance: nothing changes or is sent
    // One refresh per award, and none for the call without a currency.
    EXPECT_EQ(Sent(UICommands::RefreshHUDTopBar).size(), 1000u);
}

TEST_F(Balances, TheLuckyFreeSpinIsEarnedOnceAtItsTarget) {
    stats.InitLuckyFreeData(28, 1, 0, 30);
    sent.clear();
    // 28 + 7 is 35, past the target of 30: the count is held at 30, the status becomes 1, the
    // event goes out once and the progress is 30/30.
    stats.AddDestoryBlockCount(7);
    EXPECT_EQ(stats.DestoryBlockCount, 30);
    EXPECT_EQ(stats.LuckyFreeStatus, 1);
    EXPECT_EQ(events, std::vector<std::string>{"turntable_daily"});
    EXPECT_EQ(Arg<float>(Sent(UICommands::RefreshTurntableProgress).back(), 0), 1.0f);
    // At the target further blocks change nothing, so the event is not sent a second time.
    stats.AddDestoryBlockCount(5);
    EXPECT_EQ(stats.DestoryBlockCount, 30);
    EXPECT_EQ(events.size(), 1u);
    // Taking the spin moves the status from 1 to 2 and sends an event of its own.
    stats.GetLuckyFree();
    EXPECT_EQ(stats.LuckyFreeStatus, 2);
    EXPECT_EQ(events.back(), "turntable_daily_ed");
}

TEST_F(Balances, TheLoginCountersSwitchTheEntranceAndASpentSpinTurnsTheRedPointOffFirst) {
    // The reply mixes numbers, text and null. The "2" is read as a number, and the null target
    // leaves 30 in place.
    stats.DealMsg(Msg(common::InnerMessageType::Login, {{"open_active_turntable", 1},
                                                        {"active_turntable_status", "2"},
                                                        {"user_active_turntable_num", 12},
                                                        {"active_turntable_num", nullptr}}));
    EXPECT_EQ(stats.GetLuckFreeCondition, 30);
    // The whole sequence is compared: the red point is updated before the animation is switched.
    EXPECT_EQ(Order(), (std::vector<UICommands>{UICommands::RefreshTurntableProgress,
                                                UICommands::SetTruntableEntranceAvailable_LuckyFree,
                                                UICommands::SetActiveTurntableRedpoint,
                                                UICommands::SetTruntableAnim_LuckyFree}));
    // 12 of 30 blocks is 0.4. The entrance is on because open_active_turntable is 1, and the
    // animation is off at status 2.
    EXPECT_FLOAT_EQ(Arg<float>(sent[0].args, 0), 0.4f);
    EXPECT_TRUE(Arg<bool>(sent[1].args, 0));
    EXPECT_FALSE(Arg<bool>(sent[3].args, 0));
    sent.clear();
    stats.DealMsg(Msg(common::InnerMessageType::Login, {{"open_active_turntable", 1},
                                                        {"active_turntable_status", 0},
                                                        {"user_active_turntable_num", 0},
                                                        {"active_turntable_num", 50}}));
    EXPECT_EQ(stats.GetLuckFreeCondition, 50);
    // With status 0 the animation is on, where status 2 had turned it off.
    EXPECT_TRUE(Arg<bool>(Sent(UICommands::SetTruntableAnim_LuckyFree).back(), 0));
}

TEST_F(Balances, TheFruitCountIsTheKindsOwnedAndAnUnknownFruitChangesNothing) {
    economy::FruitData fruits;
    fruits.DealMsg(Msg(common::InnerMessageType::Fruit, {{"2001", 3}, {"2002", 0}, {"2005", "1"}}));
    const auto counts = Sent(UICommands::RefreshAllFruitNum);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(Arg<std::string>(counts[0], 0), "2");
    EXPECT_EQ(Arg<float>(counts[0], 1), 0.5f);
    EXPECT_TRUE(fruits.AddFruitNum(economy::RewardCategory::fruit2, 2.7f));
    EXPECT_EQ(Arg<std::string>(Sent(UICommands::RefreshAllFruitNum).back(), 0), "3");
    EXPECT_FALSE(fruits.AddFruitNum(economy::RewardCategory::fruit9, 1));
    EXPECT_EQ(fruits.fruitDic.size(), 3u);

    // Counts outside 0 to a trillion read as none, and no prize passes the top.
    fruits.DealMsg(Msg(common::InnerMessageType::Fruit,
                       {{"2001", "9223372036854775807"}, {"2002", -4}, {"2005", 1'000'000'000'000LL}}));
    EXPECT_EQ(Arg<std::string>(Sent(UICommands::RefreshAllFruitNum).back(), 0), "1");
    EXPECT_TRUE(fruits.AddFruitNum(economy::RewardCategory::fruit1, 1e30f));
    EXPECT_TRUE(fruits.AddFruitNum(economy::RewardCategory::fruit5, 5));
    EXPECT_EQ(fruits.fruitDic["2001"], 1'000'000'000'000LL);
    EXPECT_EQ(fruits.fruitDic["2005"], 1'000'000'000'000LL);
}

TEST(BigNumbers, TextsOfLargeFigures) {
    using economy::SLLongIntHelper;
    const std::pair<const char*, const char*> plain[] = {
        {"2E+3", "2000"}, {"123", "123"}, {"1.5E+20", "150000000000000000000"}, {"1.25e-1", "0.125"}};
    // The exponent is worked out on the text, so 1.5E+20 keeps every digit although it is beyond a
    // 64-bit integer. Both letter cases of the exponent are taken.
    for (auto [in, out] : plain) EXPECT_EQ(SLLongIntHelper::GetBigIntStr(std::string(in)), out) << in;
    EXPECT_EQ(SLLongIntHelper::GetBigIntNum(std::string("2E+3")), 2000);
    // A value with a fraction gives no number instead of a rounded one.
    EXPECT_FALSE(SLLongIntHelper::GetBigIntNum(std::string("1.5")));
    EXPECT_EQ(SLLongIntHelper::GetBigIntN0(std::string("1.5E+20")), "150,000,000,000,000,000,000");
    EXPECT_EQ(SLLongIntHelper::GetBigIntN0(common::Json(1234567)), "1,234,567");

    const std::pair<long long, const char*> shortForms[] = {
        {999, "999"},         {1000, "1k"},           {1234, "1.2k"},         {1034, "1k"},
        {12345, "12.3k"},     {1234567, "1.2m"},      {1234567890, "1.234b"}, {1050000000, "1.050b"},
        {1000123456, "1b"},   {-1234, "-1.2k"},
    };
    // Short forms cut, they do not round: 1234567890 gives 1.234b, not 1.235b. One decimal is kept
    // for k and m, three for b; a fraction of only zeros is dropped, but 1.050b keeps its last
    // zero.
    for (auto [n, text] : shortForms) EXPECT_EQ(SLLongIntHelper::GetItemNumShowStr(n), text) << n;
}

}  // namespace
