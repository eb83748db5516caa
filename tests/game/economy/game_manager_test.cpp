// The game manager's shot gating and settling, the analytics counter and the
// advert outcomes.
#include "economy/game_manager.hpp"

#include "economy/statistics.hpp"
#include "net/qz_request_msg.hpp"
#include "net/request_url.hpp"
#include "economy_fixture.hpp"

namespace {

using economy::GameManager;
using platform::ADType;
using ui::UICommands;

// Wires a game manager to real ball energy and statistics, so the tests see the combined result of
// all three through the recorded commands, events and uploads.
class Flow : public economytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        game.InitInstance();
        // The manager holds plain pointers to members of this fixture. They are declared before
        // game, so they are destroyed after it.
        game.healthCenter = &health;
        game.statisticModul = &stats;
        health.InitInstance();
    }
    // Leaves the given number of timed balls, from 0 to the cap of 5. The stamp is set back 600
    // seconds a ball, so Balls(1, 2) means one ball and two advert refills.
    void Balls(int timed, int adRefills) {
        ASSERT_TRUE(health.SetHealthData({{"max_physical_strength", 5},
                                          {"dice_lifestamp", now - 600LL * timed},
                                          {"opportunity_ad_healthy", adRefills},
                                          {"recovery_interval_time", 600},
                                          {"dice_extra", 0},
                                          {"recovery_num", 5}}));
        health.CalcHealth();
        // Drops what the setup itself sent, so the test's checks start from an empty record.
        sent.clear();
    }
    economy::HealthCenter health;
    economy::StatisticModul stats;
    GameManager game;
};

// The cases sit on both sides of the steps: 50 has a milestone and 51 has none, 1000 has one and
// 1001 has none. 9500 is a multiple of 500 but expects no milestone, while 9000 still does.
TEST_F(Flow, ShotMilestonesAreSentEveryShotToFiftyThenEveryFiftiethAndFiveHundredth) {
    const struct {
        int shot;
        const char* milestone;
    } cases[] = {{1, "ball_0001"}, {50, "ball_0050"}, {51, nullptr},      {100, "ball_0100"}, {1000, "ball_1000"},
                 {1001, nullptr},  {1500, "ball_1500"}, {9000, "ball_9000"}, {9500, nullptr}};
    for (const auto& c : cases) {
        // The call counts the shot itself, so the stored count starts one lower: 99 stored makes
        // this the 100th shot.
        engine::Preferences::SetInt(GameManager::USER_BALL_COUNT_KEY, c.shot - 1);
        events.clear();
        game.HandleUserStartBallCount();
        std::vector<std::string> want{"ball_fire"};
        if (c.milestone) want.push_back(c.milestone);
        // Comparing the whole list also fixes the order, with ball_fire ahead of the milestone,
        // and rules out extra events.
        EXPECT_EQ(events, want) << c.shot;
        EXPECT_EQ(engine::Preferences::GetInt(GameManager::USER_BALL_COUNT_KEY), c.shot);
    }
}

// Matched and fallen bubbles are added for the limit: 4 + 2 = 6 leaves the stored luck at 30,
// while 4 + 3 = 7 draws, wins and resets it to 0.
TEST_F(Flow, OnlyAShotOfSevenOrMoreAsksTheLuckChance) {
    // A win is offered when the prize tables can answer it, so one coin prize is configured first.
    // Without it the second call would return false, as in the next test.
    common::InnerMsg tables(common::Json{{"2", {{"0", common::Json::array({{{"type", 2}, {"amount", 100}, {"create_weight", 1}}})}}}});
    tables.msgType = common::InnerMessageType::RewardConfig;
    economy::RewardDatas().DealMsg(tables);
    engine::Preferences::SetFloat(economy::RateHelper::KEY, 30);  // a certain win when asked
    EXPECT_FALSE(game.UploadRewardInfo(4, 2));
    EXPECT_EQ(engine::Preferences::GetFloat(economy::RateHelper::KEY), 30);  // never asked
    EXPECT_TRUE(game.UploadRewardInfo(4, 3));
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(engine::Preferences::GetFloat(economy::RateHelper::KEY, -1), 0);
    // Both shots upload their coins, whether or not the luck chance was asked.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1].origin, 1);
    EXPECT_EQ(uploads[1].bubbleNum, 7);
    ASSERT_EQ(uploads[1].rewards.size(), 1u);
    // 4 matched at 10 and 3 fallen at 30 make 40 + 90 = 130.
    EXPECT_EQ(uploads[1].rewards[0].ToString(), R"({"type":2,"amount":"130","fixed_num":0,"level":0})");
    // The total runs across both shots: 6 + 7.
    EXPECT_EQ(stats.DestoryBlockCount, 13);
}

TEST_F(Flow, WhereThePrizeTablesHaveNoAnswerTheLuckIsNeitherDrawnNorSpent) {
    engine::Preferences::SetFloat(economy::RateHelper::KEY, 30);
    EXPECT_FALSE(game.UploadRewardInfo(7, 3));  // no tables configured
    EXPECT_EQ(engine::Preferences::GetFloat(economy::RateHelper::KEY, -1), 30);  // kept for a wheel that can show
    EXPECT_EQ(uploads.size(), 1u);
}

// What opens depends on the advert refills left. With two left the refusal opens the panel; with
// none it shows the notice from text 30002.
TEST_F(Flow, WithNoBallLeftATouchOpensTheExtraBallsPanelOrANotice) {
    Balls(1, 2);
    EXPECT_TRUE(game.CanShootBall());
    game.BeginShootBall();
    // Recounts after the ball is spent, so the next check sees zero; the commands this sends are
    // then dropped.
    health.CalcHealth();
    sent.clear();
    EXPECT_FALSE(game.CanShootBall());
    EXPECT_EQ(Sent(UICommands::GetBallPanelOpen).size(), 1u);
    Balls(0, 0);
    EXPECT_FALSE(game.CanShootBall());
    const auto notices = Sent(UICommands::ShowNotice);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(Arg<std::string>(notices[0], 0), "No balls");
    // Balls cleared the record, so the panel opened by the earlier refusal does not count here.
    EXPECT_TRUE(Sent(UICommands::GetBallPanelOpen).empty());
}

// Each row gives the full command list in order, the single event if there is one, and the number
// of refills. A failed advert shows a notice in all three types, but what follows the notice
// differs.
TEST_F(Flow, AdvertOutcomesRefillSpinOrReleaseWhatWaited) {
    int refills = 0;
    GameManager::WatchVideoAddHealthHook = [&] { ++refills; };
    const struct {
        ADType type;
        bool result;
        std::vector<UICommands> commands;
        const char* event;
        int refills;
    } cases[] = {
        {ADType::turntable, true, {UICommands::StartTurnTableRoll}, "turntable_ad_complete", 0},
        {ADType::turntable, false, {UICommands::ShowNotice, UICommands::StartTurnTableRoll_Interupt}, nullptr, 0},
        {ADType::healthAd, true, {}, "ball_add_ad_complete", 1},
        {ADType::healthAd, false, {UICommands::ShowNotice, UICommands::GlobalLoading}, nullptr, 0},
        {ADType::interstitialAd, true, {}, nullptr, 0},
        {ADType::interstitialAd, false, {UICommands::ShowNotice}, nullptr, 0},
    };
    for (const auto& c : cases) {
        // Names the failing row as type times ten plus the result, so an odd last digit means the
        // advert was completed.
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.result);
        sent.clear();
        events.clear();
        refills = 0;
        game.OnPlayRewardVideoResult(c.type, c.result);
        EXPECT_EQ(Order(), c.commands);
        EXPECT_EQ(events, c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});
        EXPECT_EQ(refills, c.refills);
    }
    // The record is cleared at the start of each row, so this reads the notice of the last one, a
    // failed interstitial.
    EXPECT_EQ(Arg<std::string>(Sent(UICommands::ShowNotice).back(), 0), "Not finished");
}

// Both replies carry the same time and tag, so the difference in outcome comes from the request
// alone. The version reply must change neither the ball count nor the advert refills.
TEST_F(Flow, EveryReplyButTheVersionCheckGivesBallEnergyTheBackendClock) {
    Balls(0, 1);
    net::QzRequestMsg version(net::RequestUrl::checkVersion);
    version.time = std::to_string(now + 1200);
    version.tag = {{"opportunity_ad_healthy", 0}};
    game.OnReceiveSuccessTask(version);
    EXPECT_EQ(health.CalcHealth(), 0);
    EXPECT_TRUE(health.CanWatchAdToAddHealth());
    net::QzRequestMsg login(net::RequestUrl::guestLogin);
    login.time = std::to_string(now + 1200);
    login.tag = {{"opportunity_ad_healthy", 0}};
    game.OnReceiveSuccessTask(login);
    EXPECT_EQ(health.CalcHealth(), 2);  // 1,200 s ahead: two intervals of 600 s
    EXPECT_FALSE(health.CanWatchAdToAddHealth());
}

// One zero balance is enough: chips are at 10 while money is still 0. A single cent then keeps the
// panel closed, so a balance must not be rounded before the comparison.
TEST_F(Flow, TheFresherPanelOpensWhenABalanceIsExactlyZero) {
    stats.ChangeCurrencyToValue(economy::CurrencyType::chip, 10, 0);
    game.CheckFresher();
    EXPECT_EQ(Sent(UICommands::OpenFresher).size(), 1u);  // money is 0
    stats.ChangeCurrencyToValue(economy::CurrencyType::money, 0.01f, 0);
    sent.clear();
    game.CheckFresher();
    EXPECT_TRUE(Sent(UICommands::OpenFresher).empty());
}

}  // namespace
