// What a reward report may credit: only what the game could have produced.
#include <gtest/gtest.h>

#include "server/ball_energy.hpp"
#include "server/report_rules.hpp"

namespace {

using common::Json;

class ReportRules : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server::ParseServerConfig(Json::parse(server::BundledConfigText()), config, error)) << error;
        // The player starts with his balls filled and his daily counters set for the day of now.
        server::FillBalls(player, config, now);
        server::RollDailyCounters(player, config, now);
    }

    bool Apply(const Json& json, std::string* why = nullptr) {
        server::RewardReport report;
        bool guidKnown = false;
        std::string reason;
        if (!server::ParseRewardReport(json, report, guidKnown, reason)) return false;
        server::ReportContext context;
        context.now = now;
        bool credited = server::ApplyRewardReport(config, player, rules, report, context, reason);
        if (why) *why = reason;
        return credited;
    }

    // A report with a single reward and no bubbles. The tests pass origin 2 for an ordinary spin
    // and 3 for the lucky free one.
    static Json Spin(int origin, int type, double amount, int level, int fixedNum = 0, int freeSpin = 0) {
        return {{"guid", 1}, {"origin", origin}, {"bubble_num", 0}, {"free_turntable", freeSpin},
                {"rewards", Json::array({{{"type", type}, {"amount", common::TextForm(Json(amount))},
                                           {"fixed_num", fixedNum}, {"level", level}}})}};
    }

    server::ServerConfig config;
    server::PlayerRecord player;
    // A player from before the rules were mirrored: shots are judged alone.
    server::RuleState rules = server::RuleState::Parse("");
    std::int64_t now = 1'800'000'000;
};

TEST_F(ReportRules, TurntablePaysOnlyWhatItsTablesOrFixedQueueCanGive) {
    // Ten shots in hand, so that a refusal below cannot be due to a missing shot.
    player.spinShotsUnspent = 10;
    // Section "0": $1 level 1 can be drawn; $2 level 3 is not in it.
    EXPECT_TRUE(Apply(Spin(2, 1, 1, 1)));
    EXPECT_EQ(player.money, server::Micros::Whole(1));
    std::string why;
    EXPECT_FALSE(Apply(Spin(2, 1, 2, 3), &why));
    // The reason is checked as well, since a refusal for some other cause would also return false.
    EXPECT_NE(why.find("tables"), std::string::npos) << why;

    // Fixed prizes come in queue order only.
    EXPECT_FALSE(Apply(Spin(2, 1, 3, 2, 2)));
    // Queue entry 2 was just refused because entry 1 had not been paid. After entry 1 pays $5,
    // entry 2 pays $3, but not a second time.
    EXPECT_TRUE(Apply(Spin(2, 1, 5, 3, 1)));
    EXPECT_TRUE(Apply(Spin(2, 1, 3, 2, 2)));
    EXPECT_FALSE(Apply(Spin(2, 1, 3, 2, 2)));
    // $1 + $5 + $3 = $9, so the refused reports added nothing.
    EXPECT_EQ(player.money, server::Micros::Whole(9));

    // At $40 the tables of section "40" apply: its $2 entry has no weight.
    player.money = server::Micros::Whole(45);
    EXPECT_FALSE(Apply(Spin(2, 1, 2, 3)));
    EXPECT_TRUE(Apply(Spin(2, 1, 0.1, 1)));
}

TEST_F(ReportRules, TurntableBallsAndFruitsArriveWhereTheGameKeepsThem) {
    player.spinShotsUnspent = 10;
    // Type 1001 adds to the extra balls, and type 2003 is counted in the fruits under its own
    // number.
    EXPECT_TRUE(Apply(Spin(2, 1001, 5, 0)));
    EXPECT_EQ(player.diceExtra, 5);
    EXPECT_TRUE(Apply(Spin(2, 2003, 1, 0)));
    EXPECT_EQ(Json::parse(player.fruitsJson)["2003"], 1);
}

TEST_F(ReportRules, DailyFreeSpinOnlyOncePerDay) {
    EXPECT_TRUE(Apply(Spin(2, 1, 1, 1, 0, 1)));
    // The same report is refused on the same day. No shot was played, so the first one was paid by
    // the daily free spin alone.
    EXPECT_FALSE(Apply(Spin(2, 1, 1, 1, 0, 1)));
    now += 86400;
    // Moving the time is not enough: the counters have to be rolled before the new day's spin is
    // applied.
    server::RollDailyCounters(player, config, now);
    EXPECT_TRUE(Apply(Spin(2, 1, 1, 1, 0, 1)));
}

TEST_F(ReportRules, LuckyFreeSpinNeedsTheDailyBubblesAndPaysOncePerDay) {
    Json prize = Spin(3, 1, 1, 1);
    EXPECT_FALSE(Apply(prize));
    // One shot of 30 bubbles, worth 30 x 30 = 900 coins, is enough to move the status from 0 (not
    // earned) to 1 (ready). Paying the prize then moves it to 2.
    Json shot = {{"guid", 2}, {"origin", 1}, {"bubble_num", 30}, {"free_turntable", 0},
                 {"rewards", Json::array({{{"type", 2}, {"amount", "900"}, {"fixed_num", 0}, {"level", 0}}})}};
    ASSERT_TRUE(Apply(shot));
    EXPECT_EQ(server::LuckyFreeStatus(player, config), 1);
    // This refusal must not use up the spin, as the valid prize right after it still pays.
    EXPECT_FALSE(Apply(Spin(3, 1, 2, 2)));  // not in the lucky-free tables
    EXPECT_TRUE(Apply(prize));
    EXPECT_EQ(server::LuckyFreeStatus(player, config), 2);
    EXPECT_FALSE(Apply(prize));

    now += 86400;
    server::RollDailyCounters(player, config, now);
    // The new day clears the bubbles along with the paid mark, so the status is 0 rather than 1.
    EXPECT_EQ(server::LuckyFreeStatus(player, config), 0);
    EXPECT_FALSE(Apply(prize));
}

TEST_F(ReportRules, ShotsPayAtMostTheirBubblesWorth) {
    struct Case {
        int bubbles;
        const char* coins;
        const char* dollars;
        bool credited;
    };
    const Case cases[] = {
        {3, "90", nullptr, true},        // 3 x the larger rate (30)
        {3, "91", nullptr, false},
        {3, "30", "0.03", true},         // prop-time dollars: 3 x 0.01
        {3, "30", "0.04", false},
        {7, "70", "0.070000015", true},  // the float sum of seven 0.01s: 0.07 to the millionth
        {3, "90.0000049", nullptr, false},  // 90.000005 in millionths
        {-1, "0", nullptr, false},
        {100000, "10", nullptr, false},  // above the bubbles one shot can clear
    };
    for (const auto& c : cases) {
        Json rewards = Json::array({{{"type", 2}, {"amount", c.coins}, {"fixed_num", 0}, {"level", 0}}});
        // Dollars come as a second reward beside the coins. In these rows the coins are 10 a
        // bubble: 30 for 3 and 70 for 7.
        if (c.dollars) rewards.push_back({{"type", 1}, {"amount", c.dollars}, {"fixed_num", 0}, {"level", 0}});
        Json shot = {{"guid", 1}, {"origin", 1}, {"bubble_num", c.bubbles}, {"free_turntable", 0}, {"rewards", rewards}};
        EXPECT_EQ(Apply(shot), c.credited) << c.bubbles << " " << c.coins;
    }
    // Extra balls, which a turntable spin may pay, are refused as the reward of a shot.
    Json wrongKind = {{"guid", 1}, {"origin", 1}, {"bubble_num", 3}, {"free_turntable", 0},
                      {"rewards", Json::array({{{"type", 1001}, {"amount", "5"}, {"fixed_num", 0}, {"level", 0}}})}};
    EXPECT_FALSE(Apply(wrongKind));
}

TEST_F(ReportRules, AnOrdinarySpinUsesUpAShotOfSevenBubblesOrTheDailyFreeSpin) {
    auto shot = [](int bubbles) {
        return Json{{"guid", 1}, {"origin", 1}, {"bubble_num", bubbles}, {"free_turntable", 0},
                    {"rewards", Json::array({{{"type", 2}, {"amount", "0"}, {"fixed_num", 0}, {"level", 0}}})}};
    };
    std::string why;
    EXPECT_FALSE(Apply(Spin(2, 1, 1, 1), &why));
    EXPECT_NE(why.find("shot"), std::string::npos) << why;
    ASSERT_TRUE(Apply(shot(6)));
    EXPECT_FALSE(Apply(Spin(2, 1, 1, 1)));
    // Six bubbles earned no spin. The shots of 7 and 12 bubbles earn one each, so exactly two
    // ordinary spins can be paid and the third is refused.
    ASSERT_TRUE(Apply(shot(7)));
    ASSERT_TRUE(Apply(shot(12)));
    EXPECT_TRUE(Apply(Spin(2, 1, 1, 1)));
    // A spin the tables cannot give keeps the shot for the real one.
    EXPECT_FALSE(Apply(Spin(2, 1, 2, 3)));
    EXPECT_TRUE(Apply(Spin(2, 1, 1, 1)));
    EXPECT_FALSE(Apply(Spin(2, 1, 1, 1)));
    // Two paid spins of $1 each; the three refused ones changed nothing.
    EXPECT_EQ(player.money, server::Micros::Whole(2));
    // The daily free spin pays without a shot, once.
    EXPECT_TRUE(Apply(Spin(2, 1, 1, 1, 0, 1)));
    EXPECT_FALSE(Apply(Spin(2, 1, 1, 1, 0, 1)));
    EXPECT_EQ(player.spinShotsUnspent, 0);
}

TEST_F(ReportRules, AmountsAreReadInMillionths) {
    struct Case {
        const char* text;
        bool ok;
        std::int64_t micros;
        // False when the text had to be rounded to fit millionths. In 5.0000049 there are
        // 5,000,004.9 of them, which become 5,000,005; the extra zeros of 1.50000000 lose nothing,
        // so it stays exact.
        bool exact = true;
    };
    const Case cases[] = {
        {"90", true, 90'000'000},        {"0.05", true, 50'000},          {"1E-05", true, 10},
        {"5.0000049", true, 5'000'005, false},  {"0.070000015", true, 70'000, false},
        {"0.0000004", true, 0, false},   {"2.5e3", true, 2'500'000'000},  {"1.50000000", true, 1'500'000},
        {"999999999.999999", true, 999'999'999'999'999},
        {"1000000000", false, 0},        {"1e400", false, 0},             {"-1", false, 0},
        {"", false, 0},                  {"NaN", false, 0},               {"1.2.3", false, 0},
        {"0x10", false, 0},              {" 5", false, 0},                {"5e", false, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value that no accepted row expects, so a parser that left the amount unset
        // would be noticed.
        server::Micros amount = server::Micros::Units(-1);
        bool exact = false;
        EXPECT_EQ(server::ParseMicros(c.text, amount, &exact), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(amount.units, c.micros) << c.text;
            EXPECT_EQ(exact, c.exact) << c.text;
        }
    }
}

TEST_F(ReportRules, ExtraBallsAreSpentFirst) {
    player.diceExtra = 2;
    // Kept to show that spending extra balls does not touch the refill clock.
    std::int64_t stamp = player.diceLifestamp;
    ASSERT_TRUE(server::SpendBall(player, config, now));
    ASSERT_TRUE(server::SpendBall(player, config, now));
    EXPECT_EQ(player.diceExtra, 0);
    EXPECT_EQ(player.diceLifestamp, stamp);
    // At the cap, the next ball refills one full interval from now.
    ASSERT_TRUE(server::SpendBall(player, config, now));
    // With the two extra balls gone, the third spend takes a timed one, leaving the count one
    // below the cap until a full interval has passed.
    EXPECT_EQ(server::TimedBalls(player, config, now), config.maxBalls - 1);
    EXPECT_EQ(server::TimedBalls(player, config, now + config.recoveryIntervalSeconds), config.maxBalls);
}

}  // namespace
