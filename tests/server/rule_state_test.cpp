// The backend's mirror of the game's prop time, shot by shot, and the check
// of claimed prizes against the tables' weights.
#include <gtest/gtest.h>

#include <random>

#include "common/json.hpp"
#include "server/prize_check.hpp"
#include "server/rule_state.hpp"
#include "server/server_config.hpp"

namespace {

using server::Micros;
using server::RuleState;

struct Step {
    int bubbles;
    const char* dollars;  // null: a shot outside prop time, as the game sends one
    bool allowed;
    bool spin;
};

struct Sequence {
    const char* what;
    bool known;
    int points;    // before the first shot
    double money;  // the balance prop time starts at
    std::vector<Step> steps;
    int pointsAfter;
    bool inPropTime;
};

TEST(RuleState, ShotsMoveThroughPropTimeAsTheGameCountsThem) {
    const Sequence cases[] = {
        {"points from the game's table (a shot of 1 or 2 bubbles earns 5, none costs 1)", true, 0, 0,
         {{1, nullptr, true, false}, {2, nullptr, true, false}, {3, nullptr, true, false},
          {10, nullptr, true, true}, {15, nullptr, true, true}, {20, nullptr, true, true}, {0, nullptr, true, false}},
         23, false},
        {"dollars only once the points reach 100", true, 90, 0,
         {{3, "0.03", false, false}, {20, "0", true, false}, {20, "0", true, false}, {5, "0.05", true, false}},
         0, true},
        {"the shot that starts prop time carries no dollars", true, 98, 0, {{3, "0.01", false, false}}, 98, false},
        {"no dollar bubbles at a balance of $90", true, 98, 90,
         {{3, "0", true, false}, {5, "0.01", false, false}, {5, "0", true, false}}, 0, true},
        {"after the bar: the shot that carried the last dollars keeps its points", true, 98, 0,
         {{3, "0", true, false}, {5, "0.05", true, false}, {7, nullptr, true, true}, {5, "0.05", false, false}},
         4, false},
        {"a shot outside prop time never starts it", true, 99, 0, {{20, nullptr, true, true}}, 99, false},
        {"a player from before: the first prop time is taken as it comes", false, 0, 0,
         {{7, nullptr, true, true}, {5, "0.05", true, false}, {7, "0.07", true, false}}, 0, true},
        {"a prop time's dollars have a budget", true, 98, 0,
         {{3, "0", true, false}, {300, "3", true, false}, {300, "3", true, false}, {300, "3", true, false},
          {300, "3", false, false}, {100, "1", true, false}},
         0, true},
    };
    for (const auto& c : cases) {
        RuleState rules = RuleState::Parse(c.known ? "{}" : "");
        rules.propPoints = c.points;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            Micros dollars;
            if (s.dollars) ASSERT_TRUE(Micros::Parse(s.dollars, dollars));
            RuleState next = rules;
            server::ShotRuling ruling =
                server::AdvanceShot(next, s.bubbles, s.dollars != nullptr, dollars, Micros::FromDouble(c.money));
            EXPECT_EQ(ruling.refusal.empty(), s.allowed) << c.what << ", shot " << i << ": " << ruling.refusal;
            EXPECT_EQ(ruling.spinEarned, s.spin) << c.what << ", shot " << i;
            // As the backend does: a refused shot leaves the mirror as it was.
            if (ruling.refusal.empty()) rules = next;
        }
        EXPECT_EQ(rules.propPoints, c.pointsAfter) << c.what;
        EXPECT_EQ(rules.propShotsLeft >= 0, c.inPropTime) << c.what;
        EXPECT_EQ(RuleState::Parse(rules.Dump()).Dump(), rules.Dump()) << c.what << ": kept as it was";
    }
}

TEST(RuleState, APropTimeEndsAfterTheShotsOneMinuteCanHold) {
    RuleState rules = RuleState::Parse("{}");
    rules.propPoints = 98;
    server::AdvanceShot(rules, 3, true, {}, {});
    for (int i = 0; i < server::kMaxPropTimeShots; ++i)
        EXPECT_TRUE(server::AdvanceShot(rules, 1, true, Micros::Units(10'000), {}).refusal.empty()) << i;
    EXPECT_TRUE(server::AdvanceShot(rules, 1, true, Micros::Units(10'000), {}).refusal.empty()) << "the last dollars";
    EXPECT_FALSE(server::AdvanceShot(rules, 1, true, Micros::Units(10'000), {}).refusal.empty()) << "and no more";
}

TEST(PrizeCheck, TheChiSquareTailMatchesKnownCriticalValues) {
    const struct {
        double statistic;
        int degrees;
        double tail;
    } cases[] = {{3.841, 1, 0.05}, {6.635, 1, 0.01}, {13.816, 2, 0.001}, {18.307, 10, 0.05}, {0.0, 3, 1.0},
                 {57.664, 10, 1e-8}};  // the last from the closed form for even degrees
    for (const auto& c : cases)
        EXPECT_NEAR(server::ChiSquareTail(c.statistic, c.degrees) / c.tail, 1.0, 0.01) << c.statistic;
}

class PrizeDraws : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server::LoadBundledConfig(config, error)) << error;
    }
    // `n` claims drawn from section `index` of the turntable as the game draws them.
    void DrawFair(RuleState& rules, std::size_t index, int n, unsigned seed) {
        const server::RewardSection& section = config.rewardTables.at("2")[index];
        std::vector<int> weights;
        for (const auto& e : section.entries) weights.push_back(e.createWeight);
        std::mt19937 random(seed);
        std::discrete_distribution<std::size_t> draw(weights.begin(), weights.end());
        for (int i = 0; i < n; ++i) server::RecordPrizeClaim(rules, "2", section, draw(random));
    }
    server::ServerConfig config;
};

TEST_F(PrizeDraws, FairDrawsPassAndAWheelThatFavoursOnePrizeFails) {
    // Fair players of every length, across the balance sections, pass.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        RuleState rules;
        DrawFair(rules, 0, 25 * int(seed), seed);
        DrawFair(rules, 1, 10 * int(seed), seed + 100);
        DrawFair(rules, 2, 5 * int(seed), seed + 200);
        EXPECT_FALSE(server::CheckPrizes(rules).failed) << seed << ": " << server::CheckPrizes(rules).Text();
    }
    const server::RewardSection& first = config.rewardTables.at("2")[0];
    const std::size_t balls = 5, topDollars = 2;  // 5 balls (weight 15), $5 (weight 5)
    const struct {
        const char* what;
        int fair;
        int favoured;
        std::size_t entry;
        bool failed;
    } cases[] = {
        {"too few claims to judge", 0, 19, balls, false},
        {"the ball prize forty times running", 0, 40, balls, true},
        {"the top dollar prize on a quarter of 400 spins", 300, 100, topDollars, true},
        {"a lucky streak inside a fair run", 400, 4, topDollars, false},
    };
    for (const auto& c : cases) {
        RuleState rules;
        DrawFair(rules, 0, c.fair, 7);
        for (int i = 0; i < c.favoured; ++i) server::RecordPrizeClaim(rules, "2", first, c.entry);
        EXPECT_EQ(server::CheckPrizes(rules).failed, c.failed) << c.what << ": " << server::CheckPrizes(rules).Text();
    }
}

}  // namespace
