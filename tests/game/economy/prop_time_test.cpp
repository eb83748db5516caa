// Prop time's points, its start and end, the dollar chance, and the
// turntable's luck chance.
#include "economy/prop_time_logic.hpp"

#include "economy/statistics.hpp"
#include "economy_fixture.hpp"
#include "play/input_data.hpp"

namespace {

using economy::PropTimeLogic;
using economy::RateHelper;
using BubblesCore::NodeType;

// Drives the prop time logic both directly and through a settled shot, whose upload and points
// show what the two share.
class PropTime : public economytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        // InputData is a singleton that outlives a test, so queued props are cleared before and
        // after; a leftover bomb would break the checks on m_props.
        play::InputData::Instance().Reset();
        game.InitInstance();
    }
    void TearDown() override {
        play::InputData::Instance().Reset();
        EconomyTest::TearDown();
    }
    // One settled shot through the same path the board view takes.
    bool Shot(int matched, int fallen) {
        // Clears the counts first, so bubbles from an earlier shot are not settled again.
        economy::Statistics::Clear();
        for (int i = 0; i < matched; ++i) economy::Statistics::AddMatched();
        for (int i = 0; i < fallen; ++i) economy::Statistics::AddFall();
        // The result says whether the shot offers the turntable.
        return economy::Statistics::Save();
    }
    economy::StatisticModul stats;
    economy::GameManager game;
    PropTimeLogic propTime;
};

// A value holds from its threshold up to the next one: 10 and 14 both give 3, and 15 starts the 4.
// Below the first threshold the last value applies, so 1 gives 5 and -0.5 gives 0. An empty table
// gives -1, and one malformed entry empties the whole table.
TEST_F(PropTime, StepTablesGiveTheBandValueAndFallThroughBelowTheFirst) {
    const auto points = economy::ParseConfigTable("3:2,10:3,15:4,20:5");
    const auto dollars = economy::ParseConfigTable("0:100,40:70,60:40,80:20,90:0");
    const std::pair<double, int> pointCases[] = {{1, 5}, {2, 5}, {3, 2}, {9, 2}, {10, 3}, {14, 3}, {19, 4}, {20, 5}, {300, 5}};
    for (auto [count, value] : pointCases) EXPECT_EQ(economy::GetConfigValue(count, points), value) << count;
    const std::pair<double, int> dollarCases[] = {{-0.5, 0}, {0, 100}, {39.99, 100}, {45, 70}, {60, 40}, {85, 20}, {90, 0}};
    for (auto [money, chance] : dollarCases) EXPECT_EQ(economy::GetConfigValue(money, dollars), chance) << money;
    EXPECT_EQ(economy::GetConfigValue(5, {}), -1);
    EXPECT_TRUE(economy::ParseConfigTable("3:2,x").empty());
}

// Matched and fallen bubbles count together: 6 + 4 = 10 earn 3 points, from 95 to 98. Three more
// earn 2 and reach 100, which starts prop time and sets the points back to 0, in memory and in the
// preferences.
TEST_F(PropTime, PointsReachAHundredAndStartPropTimeWithABomb) {
    engine::Preferences::SetInt("PropTimeV", 95);
    propTime.m_integral = 95;
    float ignored = 0;
    EXPECT_FALSE(propTime.AddIntegral(6, 4, ignored));
    EXPECT_EQ(propTime.m_integral, 98);
    EXPECT_EQ(engine::Preferences::GetInt("PropTimeV"), 98);
    // Starts at 1 so that the 0 checked below proves the call wrote it.
    float doller = 1;
    EXPECT_TRUE(propTime.AddIntegral(3, 0, doller));
    EXPECT_EQ(doller, 0);
    EXPECT_TRUE(propTime.m_isStartPropTime);
    EXPECT_EQ(propTime.m_integral, 0);
    EXPECT_EQ(engine::Preferences::GetInt("PropTimeV", -1), 0);
    EXPECT_EQ(play::InputData::Instance().m_props, std::deque<NodeType>{NodeType::BOMB});
}

// The second call starts from 0, where taking a point would give -1 without the lower bound.
TEST_F(PropTime, AShotThatClearsNothingLosesAPointButNeverGoesBelowZero) {
    propTime.m_integral = 1;
    float doller = 0;
    propTime.AddIntegral(0, 0, doller);
    EXPECT_EQ(propTime.m_integral, 0);
    propTime.AddIntegral(0, 0, doller);
    EXPECT_EQ(propTime.m_integral, 0);
}

// Each broken dollar bubble is worth 0.01 and waits in m_rewardDoller until a shot settles. The
// upload then carries it as a second reward after the coins, and the waiting amount returns to 0.
TEST_F(PropTime, TwoDollarBubblesUploadTwoCentsWithTheShotCoinsFirst) {
    propTime.m_isStartPropTime = true;
    propTime.AddDollar();
    propTime.AddDollar();
    EXPECT_FALSE(Shot(2, 1));  // never offers the turntable in prop time
    ASSERT_EQ(uploads.size(), 1u);
    const auto& rewards = uploads[0].rewards;
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[0].type, 2);
    EXPECT_EQ(rewards[0].amount, "50");  // 2 x 10 + 1 x 30
    EXPECT_EQ(rewards[1].type, 1);
    EXPECT_EQ(rewards[1].amount, "0.02");
    EXPECT_EQ(uploads[0].bubbleNum, 3);
    EXPECT_EQ(propTime.m_rewardDoller, 0);
    EXPECT_EQ(play::InputData::Instance().m_props.size(), 1u);  // the next ball is a bomb again
}

// The panel gets texts, in the order bubbles, coins, dollars: 4 + 2 = 6, 4 x 10 + 2 x 30 = 100,
// and 3 x 0.01 = 0.03.
TEST_F(PropTime, TheEndShowsWhatThePhaseEarnedAndResetsIt) {
    propTime.m_isStartPropTime = true;
    for (int i = 0; i < 3; ++i) propTime.AddDollar();
    float doller = 0;
    propTime.AddIntegral(4, 2, doller);
    propTime.EndShowTime();
    const auto fever = Sent(ui::UICommands::ShowFeverPanel);
    ASSERT_EQ(fever.size(), 1u);
    EXPECT_EQ(Arg<std::string>(fever[0], 0), "6");
    EXPECT_EQ(Arg<std::string>(fever[0], 1), "100");
    EXPECT_EQ(Arg<std::string>(fever[0], 2), "0.03");
    EXPECT_FALSE(propTime.m_isStartPropTime);
    EXPECT_EQ(propTime.m_rewardDollerSum, 0);
    propTime.EndShowTime();  // outside prop time: nothing
    EXPECT_EQ(Sent(ui::UICommands::ShowFeverPanel).size(), 1u);
}

// Ending the phase must not drop dollars still waiting for a shot. The first shot after the end
// uploads them, and the second carries coins alone, so they are not paid twice.
TEST_F(PropTime, DollarsBrokenJustBeforeTheEndGoUpWithTheShotThatSettlesThem) {
    propTime.m_isStartPropTime = true;
    propTime.AddDollar();  // the shot's bubble broke...
    propTime.EndShowTime();  // ...and the bar ran out before the shot settled
    EXPECT_FALSE(Shot(3, 0));
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0].rewards.size(), 2u);
    EXPECT_EQ(uploads[0].rewards[1].amount, "0.01");
    EXPECT_EQ(propTime.m_integral, 2);  // the shot still counts toward the next prop time
    EXPECT_FALSE(Shot(3, 0));
    EXPECT_EQ(uploads.back().rewards.size(), 1u);
}

// 99 + 2 points pass 100 and start prop time. A balance of 45 lies in the band from 40 up to 60,
// which gives 70.
TEST_F(PropTime, TheDollarChanceIsFixedByTheMoneyBalanceWhenPropTimeStarts) {
    stats.ChangeCurrencyToValue(economy::CurrencyType::money, 45, 0);
    propTime.m_integral = 99;
    float doller = 0;
    ASSERT_TRUE(propTime.AddIntegral(3, 0, doller));
    EXPECT_EQ(propTime.m_dollarProbability, 70);
}

TEST_F(PropTime, TheTurntableLuckChanceGrowsWithEveryMissAndResetsOnAWin) {
    // a 0.08, b 1.6, conf 20: 0.08 x 1.6^x x 3 x n / (20 + n), in thousandths.
    const struct {
        int count;
        float luck;
        int chance;
    } cases[] = {{7, 3, 254}, {7, 0, 62}, {20, 3, 491}, {7, 10, 6841}, {7, 1e6f, 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(RateHelper::Chance(c.count, c.luck), c.chance) << c.count << " " << c.luck;
    engine::Preferences::SetFloat(RateHelper::KEY, 0);
    int misses = 0;
    while (!RateHelper::IsShow(7)) {
        ++misses;
        EXPECT_EQ(engine::Preferences::GetFloat(RateHelper::KEY), misses);
        ASSERT_LT(misses, 20);
    }
    EXPECT_EQ(engine::Preferences::GetFloat(RateHelper::KEY, -1), 0);
}

}  // namespace
