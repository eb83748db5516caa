// The turntable's prize tables: sections by money balance, weighted draws,
// the show list of decoys, the fixed-prize queue, and the prize texts.
#include "economy/reward_datas.hpp"

#include <cmath>
#include <map>
#include <set>

#include "economy/pick_helper.hpp"
#include "economy/rewards_reward.hpp"
#include "economy_fixture.hpp"

namespace {

using economy::PickHelper;
using economy::Reward;
using economy::RewardCategory;
using economy::RewardDatas;
using economy::RewardGetterSource;

// Builds one table row. The two weights are independent: create_weight sets how often the row is
// drawn as the prize, show_weight how often it appears as a decoy, so either can be zero on its
// own.
common::Json Entry(int type, float amount, int create, int show, int level = 0) {
    return {{"type", type}, {"amount", amount}, {"level", level}, {"create_weight", create}, {"show_weight", show}};
}

class RewardTables : public economytest::EconomyTest {
protected:
    // Source "2": section 0 has five entries (three with show weight),
    // section 40 one; source "3" one section.
    void Configure() {
        // Create weights add up to 40 (20, 10, 5, 0, 5). The 1001 row has neither weight, so it
        // should turn up neither as a prize nor as a decoy; the first row can be a prize but has
        // no show weight.
        common::Json section0 = common::Json::array({Entry(1, 0.5f, 20, 0), Entry(2, 500, 10, 5), Entry(2, 1000, 5, 5),
                                                     Entry(1001, 3, 0, 0), Entry(2003, 2, 5, 5)});
        // The outer key is the source and the inner key the section's lowest balance, both written
        // as text. Tests that ask with a balance of 10 therefore read section "0", since 40 is not
        // reached.
        common::Json config = {{"2", {{"0", section0}, {"40", common::Json::array({Entry(1, 5, 1, 1)})}}},
                               {"3", {{"0", common::Json::array({Entry(2, 100, 1, 1)})}}}};
        common::InnerMsg msg(config);
        msg.msgType = common::InnerMessageType::RewardConfig;
        RewardDatas().DealMsg(msg);
    }
};

TEST_F(RewardTables, TheSectionIsTheHighestThresholdNotAboveTheCondition) {
    const std::vector<int> thresholds{0, 20, 40, 70, 95};
    // 39.99 stays in section 20 because 40 is not reached, while 95 meets its threshold exactly. A
    // balance below the lowest threshold answers -1.
    const std::pair<float, int> cases[] = {{39.99f, 20}, {95, 95}, {0, 0}, {1000, 95}, {-0.01f, -1}};
    for (auto [condition, section] : cases) EXPECT_EQ(PickHelper::PickSection(condition, thresholds), section) << condition;
}

TEST_F(RewardTables, AWeightedDrawCountsFromZeroSoAZeroWeightFirstEntryAnswersZero) {
    const std::vector<int> weights{0, 5, 5};
    // The weights add up to 10, and a draw belongs to the first entry whose running sum reaches
    // it. The sums are 0, 5 and 10, so 0 gives entry 0, 1 to 5 give entry 1 and 6 to 10 give entry
    // 2.
    for (int a = 0; a <= 10; ++a) EXPECT_EQ(PickHelper::IndexForDraw(weights, a), a == 0 ? 0 : a <= 5 ? 1 : 2) << a;
    // With all weights zero the only possible draw is 0, which lands on the first entry. Only an
    // empty list has no index to give.
    EXPECT_EQ(PickHelper::RandomIndexByWeight({0, 0, 0}), 0);
    EXPECT_EQ(PickHelper::RandomIndexByWeight({}), -1);
}

TEST_F(RewardTables, DrawsLandOnEachEntryInProportionToItsWeight) {
    const std::vector<int> weights{30, 15, 5, 0, 25, 25};
    const int total = 100;
    constexpr int kDraws = 100'000;
    std::vector<int> counts(weights.size(), 0);
    for (int i = 0; i < kDraws; ++i) ++counts[static_cast<std::size_t>(PickHelper::RandomIndexByWeight(weights))];
    // The draw runs over 0..total inclusive, so entry 0 also takes the draw of 0.
    double chi2 = 0;
    int categories = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // There are 101 equally likely draws, so entry 0 expects 31/101 of them instead of 30/100,
        // and entry 1 expects 15/101. Leaving out the extra draw would bias the statistic.
        const double share = (weights[i] + (i == 0 ? 1.0 : 0.0)) / (total + 1);
        // A zero share would divide by zero in the chi-square sum, so it is checked exactly and
        // left out of the category count.
        if (share == 0) {
            EXPECT_EQ(counts[i], 0) << "a zero weight is never drawn";
            continue;
        }
        const double expected = share * kDraws;
        chi2 += (counts[i] - expected) * (counts[i] - expected) / expected;
        ++categories;
    }
    // 4 degrees of freedom: 18.47 is the 0.1% tail.
    EXPECT_EQ(categories, 5);
    EXPECT_LT(chi2, 18.47);
}

TEST_F(RewardTables, TheShowListPutsThePrizeFirstAndRepeatsNoDecoyUntilTheWeightsRunOut) {
    Configure();
    // Section 0's entries with show weight, by position; entry 0 has none and
    // is what a draw gives once they are used up.
    const std::map<int, std::pair<RewardCategory, float>> shown{
        {1, {RewardCategory::chip, 500}}, {2, {RewardCategory::chip, 1000}}, {4, {RewardCategory::fruit3, 2}}};
    const std::pair<RewardCategory, float> filler{RewardCategory::money, 0.5f};
    std::set<int> prizes;
    for (int round = 0; round < 60; ++round) {
        // A balance of 10 selects section 0; the list is one prize followed by seven decoys.
        const auto list = RewardDatas::GetRewardShowList(10, 8, RewardGetterSource::turntable);
        ASSERT_EQ(list.size(), 8u);
        const int prize = list[0]._index;
        prizes.insert(prize);
        // What may still appear as a decoy in this list: the entries with show weight, less the
        // prize's own.
        std::set<std::pair<RewardCategory, float>> left;
        for (const auto& [index, what] : shown)
            if (index != prize) left.insert(what);
        for (std::size_t i = 1; i < list.size(); ++i) {
            const std::pair<RewardCategory, float> decoy{list[i].category, list[i].amount};
            // The filler may repeat freely. With entry 1 as the prize two real decoys remain and
            // five places are filler; with entry 0 as the prize it is three and four.
            if (decoy == filler) continue;
            // Erasing answers 1 the first time and 0 for a repeat or for something never in the
            // set, so this one check covers both.
            EXPECT_EQ(left.erase(decoy), 1u) << "decoy " << i << " repeats or is the prize's entry";
        }
        EXPECT_TRUE(left.empty());  // seven places use up every other shown entry
    }
    EXPECT_GE(prizes.size(), 3u);  // the rounds covered prizes with and without show weight
}

TEST_F(RewardTables, EntriesWithNonFiniteNegativeOrHugeFiguresAreLeftOut) {
    struct Case {
        const char* key;
        common::Json value;
    } cases[] = {
        {"amount", "nan"}, {"amount", "inf"}, {"amount", 1e39},  // a float infinity on the wheel
        {"amount", "1e30"}, {"amount", -5},   {"create_weight", -1},
        {"show_weight", 1e7}, {"type", 1e10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.dump());
        common::Json entry = Entry(2, 100, 1, 1);
        entry[c.key] = c.value;
        economy::OriginalReward record;
        std::string error;
        EXPECT_FALSE(economy::OriginalReward::FromJson(entry, record, error));
        EXPECT_FALSE(error.empty());
        economy::OriginalFixedReward fixed;
        if (std::string(c.key) == "amount") {
            EXPECT_FALSE(economy::OriginalFixedReward::FromJson(entry, fixed, error));
        }
    }
    economy::OriginalReward record;
    std::string error;
    EXPECT_TRUE(economy::OriginalReward::FromJson(Entry(2, 1e12f, 0, 0), record, error)) << error;
}

// Each login hands over its fixed list; a conversation tried again hands over
// the same one, which must not queue the prizes a second time.
TEST_F(RewardTables, EachFixedListReplacesTheQueue) {
    Configure();
    common::InnerMsg fixed(common::Json{{"2", {{{"type", 2}, {"amount", 800}, {"fixed_num", 1}}}}});
    fixed.msgType = common::InnerMessageType::FixedAward;
    RewardDatas datas;
    datas.DealMsg(fixed);
    datas.DealMsg(fixed);
    EXPECT_EQ(RewardDatas::GetAReward(10, RewardGetterSource::turntable)->step, 1);
    RewardDatas::ReleaseFixedReward(RewardGetterSource::turntable);
    EXPECT_EQ(RewardDatas::GetAReward(10, RewardGetterSource::turntable)->step, 0) << "queued once";
}

TEST_F(RewardTables, AFixedPrizeIsGivenUntilReleasedWhileDecoysComeFromTheSection) {
    Configure();
    // A queue of three for source "2". The middle type matches no reward category, and each
    // fixed_num comes back as the reward's step, which tells the queued prizes apart.
    common::InnerMsg fixed(common::Json{{"2", {{{"type", 1}, {"amount", 5}, {"level", 3}, {"fixed_num", 1}},
                                               {{"type", 9999}, {"amount", 1}},
                                               {{"type", 2}, {"amount", 800}, {"fixed_num", 2}}}}});
    fixed.msgType = common::InnerMessageType::FixedAward;
    RewardDatas().DealMsg(fixed);
    // Reading the list does not use up the queue: three calls in a row still see step 1 until the
    // prize is released.
    for (int i = 0; i < 3; ++i) {
        const auto list = RewardDatas::GetRewardShowList(10, 8, RewardGetterSource::turntable);
        ASSERT_EQ(list.size(), 8u);
        EXPECT_EQ(list[0].category, RewardCategory::money);
        EXPECT_EQ(list[0].step, 1);
        for (std::size_t k = 1; k < list.size(); ++k) EXPECT_NE(list[k].category, RewardCategory::none);
    }
    RewardDatas::ReleaseFixedReward(RewardGetterSource::turntable);
    EXPECT_EQ(RewardDatas::GetAReward(10, RewardGetterSource::turntable)->step, 2);  // the unknown type was skipped
    RewardDatas::ReleaseFixedReward(RewardGetterSource::turntable);
    const auto drawn = RewardDatas::GetAReward(10, RewardGetterSource::turntable);
    ASSERT_TRUE(drawn);
    // Step 0 marks a prize drawn from the section, now that the queue is empty.
    EXPECT_EQ(drawn->step, 0);
    RewardDatas::ReleaseFixedReward(RewardGetterSource::turntable);  // empty: only logged
}

TEST_F(RewardTables, WhereTheTablesHaveNoAnswerNoListIsGiven) {
    EXPECT_TRUE(RewardDatas::GetRewardShowList(10, 8, RewardGetterSource::turntable).empty());  // not configured
    common::InnerMsg msg(common::Json{{"2", {{"10", common::Json::array({Entry(2, 1, 1, 1)})}, {"20", common::Json::array()}}}});
    msg.msgType = common::InnerMessageType::RewardConfig;
    RewardDatas().DealMsg(msg);
    EXPECT_TRUE(RewardDatas::GetRewardShowList(5, 8, RewardGetterSource::turntable).empty());   // below every section
    // 25 selects section 20. That section has no entries, and the search does not fall back to
    // section 10.
    EXPECT_TRUE(RewardDatas::GetRewardShowList(25, 8, RewardGetterSource::turntable).empty());  // an empty section
    // One entry is enough for a full list: the prize takes it, and the seven remaining places are
    // still filled.
    EXPECT_EQ(RewardDatas::GetRewardShowList(15, 8, RewardGetterSource::turntable).size(), 8u);
    EXPECT_TRUE(RewardDatas::GetRewardShowList(15, 8, RewardGetterSource::luckyTurntable).empty());  // no "3"
}

TEST_F(RewardTables, PrizesShowTheirAmountsAndIconsByKind) {
    struct Case {
        RewardCategory category;
        float amount;
        economy::RewardLevel level;
        const char* text;
        const char* icon;
    } cases[] = {
        {RewardCategory::chip, 1234, economy::RewardLevel::none, "1,234", "chip_icon"},
        {RewardCategory::money, 0.5f, economy::RewardLevel::level2, "$0.50", "money_level2_icon"},
        {RewardCategory::money, 2.0f, economy::RewardLevel::none, "$2.00", "money_icon"},
        {RewardCategory::fruit7, 3, economy::RewardLevel::none, "+3", "fruit7_icon"},
        {RewardCategory::ball, 10, economy::RewardLevel::none, "10", "ball_icon"},
    };
    for (const Case& c : cases) {
        Reward r;
        r.category = c.category;
        r.amount = c.amount;
        r.level = c.level;
        EXPECT_EQ(r.ShowText(), c.text);
        EXPECT_EQ(r.IconName(), c.icon);
    }
    EXPECT_EQ(economy::RewardsReward(2, "100", 0, 0).ToDictionary().dump(),
              R"({"type":2,"amount":"100","fixed_num":0,"level":0})");
}

}  // namespace
