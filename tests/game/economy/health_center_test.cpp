// Ball energy: the count and countdown as functions of the stamp, the offset
// to the backend's clock and the device clock; spending and granting balls.
#include "economy/health_center.hpp"

#include <cmath>

#include "economy_fixture.hpp"
#include "engine/core/time.hpp"

namespace {

using economy::HealthCenter;
using ui::UICommands;

class BallEnergy : public economytest::EconomyTest {
protected:
    // The login reply's figures, the stamp `ago` seconds before now.
    void Login(int cap, int interval, int ago, int extras, int adRefills = 3) {
        ASSERT_TRUE(health.SetHealthData({{"max_physical_strength", std::to_string(cap)},
                                          {"dice_lifestamp", std::to_string(now - ago)},
                                          {"opportunity_ad_healthy", adRefills},
                                          {"recovery_interval_time", interval},
                                          {"dice_extra", extras},
                                          {"recovery_num", 2}}));
    }
    // The countdown the view shows now (the latest text it was sent).
    std::string Countdown() {
        std::string shown = "<none>";
        for (const auto& s : sent)
            if (s.cmd == UICommands::SetHealthRecoverTime) shown = Arg<std::string>(s.args, 0);
        return shown;
    }
    HealthCenter health;
};

TEST_F(BallEnergy, CountAndCountdownFollowTheStampExtrasAndCap) {
    struct Case {
        int ago, extras;
        int balls;
        const char* countdown;
    } cases[] = {
        {1500, 0, 2, "Next ball in 05:00"},  // 2.5 intervals in: half of one left
        {1501, 0, 2, "Next ball in 04:59"},
        {1200, 0, 2, "Next ball in 10:00"},  // a ball has just come: a whole interval to the next
        {99999, 0, 5, ""},                   // full: no countdown
        {3000, 2, 7, ""},                    // extras on top of a full cap
        {1800, 2, 5, ""},                    // 3 timed + 2 extras reach the cap: hidden while refilling
        {0, 0, 0, "Next ball in 10:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ago);
        Login(5, 600, c.ago, c.extras);
        EXPECT_EQ(health.CalcHealth(), c.balls);
        EXPECT_EQ(Countdown(), c.countdown);
        const auto counts = Sent(UICommands::SetHealthCount);
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(Arg<int>(counts.back(), 0), c.balls);
        EXPECT_EQ(Arg<int>(counts.back(), 1), 5);
    }
}

TEST_F(BallEnergy, SpendingAtTheCapStartsAFullIntervalAndBelowItKeepsTheProgress) {
    Login(5, 600, 99999, 0);
    health.CalcHealth();
    health.UseHealth();
    EXPECT_EQ(health.CalcHealth(), 4);
    EXPECT_EQ(Countdown(), "Next ball in 10:00");
    now += 100;
    EXPECT_EQ(health.CalcHealth(), 4);
    EXPECT_EQ(Countdown(), "Next ball in 08:20");
    health.UseHealth();  // below the cap: one ball fewer, same progress
    EXPECT_EQ(health.CalcHealth(), 3);
    EXPECT_EQ(Countdown(), "Next ball in 08:20");
    now += 500;
    EXPECT_EQ(health.CalcHealth(), 4);
}

TEST_F(BallEnergy, ExtrasGoFirstAndATurntablePrizeAddsExtrasEvenAtTheCap) {
    Login(5, 600, 99999, 2);
    EXPECT_EQ(health.CalcHealth(), 7);
    health.UseHealth();
    health.UseHealth();
    EXPECT_EQ(health.healthData.dice_extra, 0);
    EXPECT_EQ(health.CalcHealth(), 5);
    EXPECT_EQ(Countdown(), "");
    health.GetHealth(3, true);
    EXPECT_EQ(health.CalcHealth(), 8);
}

TEST_F(BallEnergy, TheLastBallSendsTheUsedUpEventAndAnAdvertRefillAddsTimedBalls) {
    Login(5, 600, 600, 0);
    ASSERT_EQ(health.CalcHealth(), 1);
    health.UseHealth();
    EXPECT_EQ(health.CalcHealth(), 0);
    EXPECT_EQ(events, std::vector<std::string>{"ball_add_useUp"});
    health.AddAdRefill();  // recovery_num 2
    EXPECT_EQ(health.CalcHealth(), 2);
}

TEST_F(BallEnergy, TheBackendClockOffsetComesFromLoginRepliesOnly) {
    Login(5, 600, 0, 0);
    // The backend's clock runs 1,500 s ahead of the device's.
    health.UpdateServerTime(7, std::to_string(now + 9999), nullptr);  // a configuration reply: ignored
    EXPECT_EQ(health.CalcHealth(), 0);
    health.UpdateServerTime(2, std::to_string(now + 1500), nullptr);
    EXPECT_EQ(health.CalcHealth(), 2);
    EXPECT_EQ(Countdown(), "Next ball in 05:00");
}

TEST_F(BallEnergy, ReplyTagsRefreshTheAdvertRefillsLeft) {
    Login(5, 600, 0, 0, 3);
    ASSERT_EQ(Arg<int>(Sent(UICommands::SetGetBallChance).back(), 0), 3);
    health.UpdateServerTime(15, "", {{"opportunity_ad_healthy", "0"}});
    EXPECT_FALSE(health.CanWatchAdToAddHealth());
    EXPECT_EQ(Arg<int>(Sent(UICommands::SetGetBallChance).back(), 0), 0);
}

TEST_F(BallEnergy, AFigureThatIsMissingMalformedOrOutOfRangeChangesNothing) {
    Login(5, 600, 1500, 1);
    const auto before = health.CalcHealth();
    struct Case {
        const char* key;
        common::Json value;
    } cases[] = {
        {"recovery_interval_time", "soon"},
        {"recovery_interval_time", nullptr},
        {"dice_extra", -3},                     // the badge would show -3
        {"dice_extra", 2147483647},             // extras plus timed balls would pass INT_MAX
        {"max_physical_strength", "99999999999"},
        {"dice_lifestamp", "9223372036854775807"},
        {"dice_lifestamp", -1},
        {"recovery_num", 1.5},
        {"opportunity_ad_healthy", "1e3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.dump());
        common::Json dic = {{"max_physical_strength", 9}, {"dice_lifestamp", 100}, {"opportunity_ad_healthy", 1},
                            {"recovery_interval_time", 60}, {"dice_extra", 0}, {"recovery_num", 2}};
        if (c.value.is_null()) dic.erase(c.key);
        else dic[c.key] = c.value;
        EXPECT_FALSE(health.SetHealthData(dic));
        EXPECT_EQ(health.healthData.max_physical_strength, 5);
        EXPECT_EQ(health.healthData.dice_extra, 1);
        EXPECT_EQ(health.CalcHealth(), before);
    }
    EXPECT_FALSE(health.SetHealthData(nullptr));
    // Tags and the login's clock are held to the same ranges.
    health.UpdateServerTime(15, "", {{"opportunity_ad_healthy", "-1"}});
    EXPECT_EQ(health.healthData.opportunity_ad_healthy, 3);
    health.UpdateServerTime(2, "1e300", common::Json());
    EXPECT_EQ(health._differenceTime, 0);
}

TEST_F(BallEnergy, PrizesAndGrantsNeverCarryTheCountPastItsBound) {
    Login(5, 600, 0, HealthCenter::kMaxBalls - 1);
    health.GetHealth(HealthCenter::BallsFromPrize(2147483647.0f), true);
    EXPECT_EQ(health.healthData.dice_extra, HealthCenter::kMaxBalls);
    EXPECT_GT(health.CalcHealth(), 0);
    for (float bad : {-3.0f, std::nanf(""), -INFINITY}) EXPECT_EQ(HealthCenter::BallsFromPrize(bad), 0);
    EXPECT_EQ(HealthCenter::BallsFromPrize(3.9f), 3);
}

// The count follows the device's clock: a window that stalls ten minutes
// (a dragged window, a suspended laptop) steps its frame clamped to 0.1 s,
// yet the balls that refilled meanwhile are there on the next frame.
TEST_F(BallEnergy, TheBallClockIsTheDeviceClockAcrossATenMinuteStall) {
    economy::HealthCenter::DeviceClock = nullptr;  // the engine's clock, as the game runs
    double wall = 1'800'000'000;
    engine::Time::Reset();
    engine::Time::SetWallClock([&wall] { return wall; });
    now = static_cast<std::int64_t>(wall);
    Login(5, 600, 3000, 0);
    health.CalcHealth();
    health.UseHealth();  // 4 balls, the next in ten minutes
    ASSERT_EQ(health.CalcHealth(), 4);
    wall += 600;
    engine::Time::BeginFrame(0.1f);  // what the windowed loop steps after the stall
    EXPECT_EQ(health.CalcHealth(), 5);

    // Stepped runs count the stepped time only, so a replay is exact.
    engine::Time::SetStepped(true);
    const double start = engine::Time::DeviceClock();
    wall += 3600;
    for (int i = 0; i < 60; ++i) engine::Time::BeginFrame(engine::Time::kFixedStep);
    EXPECT_NEAR(engine::Time::DeviceClock() - start, 1.0, 1e-4);
    engine::Time::SetWallClock(nullptr);
    engine::Time::Reset();
}

}  // namespace
