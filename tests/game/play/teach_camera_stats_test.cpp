/*
 * Covers three small pieces of play logic that keep their state in statics or have none. The
 * tutorial tests drive TeachPlay through a fake hand and a preferences file in a temporary folder,
 * passing the time in as a number so that nobody waits. The camera test checks a pure function of
 * the screen ratio. The counter tests check which shot statistics Clear resets and when Save
 * declines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "economy/statistics.hpp"
#include "engine/preferences.hpp"
#include "play/camera_ratio.hpp"
#include "play/teach_play.hpp"

namespace {

namespace fs = std::filesystem;
using play::TeachPlay;

class FakeHand : public play::TeachHand {
public:
    void SetActive(bool on) override { active = on; }
    void Play() override { ++plays; }
    void Close() override { ++closes; }
    bool active = false;
    int plays = 0;
    int closes = 0;
};

class TutorialHand : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests do not share a stored shot count.
        dir = (fs::temp_directory_path() / ("vexel-teach-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        // A folder left by an earlier run would bring its stored count along, so it is removed
        // before the preferences are opened.
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Preferences::Reopen(dir + "/preferences.json");
        TeachPlay::Reset();
        TeachPlay::makeHand = [this] { return &hand; };
        TeachPlay::hideLine = [this] { ++lineHides; };
    }
    // Both hooks are static and capture this fixture, so they must be dropped before it goes away.
    void TearDown() override {
        TeachPlay::Reset();
        TeachPlay::makeHand = nullptr;
        TeachPlay::hideLine = nullptr;
        fs::remove_all(dir);
    }
    // A new run: the in-memory state is gone, the stored count stays.
    void Restart() {
        TeachPlay::Reset();
        // Reopened before Init, so the count comes back from the file and not from memory.
        engine::Preferences::Reopen(dir + "/preferences.json");
        TeachPlay::Init();
    }
    std::string dir;
    FakeHand hand;
    int lineHides = 0;
};

TEST_F(TutorialHand, ComesBackNoSoonerThanFourSecondsAfterItWasShown) {
    TeachPlay::Init();
    TeachPlay::ShowTeach(10.0);
    EXPECT_TRUE(hand.active);
    EXPECT_EQ(hand.plays, 1);
    TeachPlay::HideTeach();
    EXPECT_FALSE(hand.active);
    EXPECT_EQ(lineHides, 1);
    // 3.9 s after the showing at 10.0 is refused, while exactly 4 s at 14.0 is accepted, so the
    // limit itself counts as late enough.
    TeachPlay::ShowTeach(13.9);
    EXPECT_EQ(hand.plays, 1);
    TeachPlay::ShowTeach(14.0);
    EXPECT_EQ(hand.plays, 2);
}

TEST_F(TutorialHand, FourShotsEndTheTutorialAlsoAfterARestart) {
    TeachPlay::Init();
    for (int shot = 0; shot < 2; ++shot) TeachPlay::Add();
    Restart();
    EXPECT_EQ(TeachPlay::sendCount, 2);
    TeachPlay::ShowTeach(0.0);
    EXPECT_EQ(hand.plays, 1);  // still in the tutorial
    TeachPlay::HideTeach();
    // Two stored shots and five more would make seven, yet the count stops at 4, and that is also
    // what the restart finds.
    for (int shot = 0; shot < 5; ++shot) TeachPlay::Add();
    EXPECT_EQ(TeachPlay::sendCount, 4);  // counting stops once past the condition
    Restart();
    EXPECT_EQ(TeachPlay::sendCount, 4);
    TeachPlay::ShowTeach(100.0);
    EXPECT_EQ(hand.plays, 1);
}

TEST(CameraSize, KeepsTheBoardWidthOnEveryScreenShape) {
    // The size is 5.4 times height over width: 19.5 / 9 x 5.4 = 11.7 and 16 / 9 x 5.4 = 9.6.
    EXPECT_NEAR(play::OrthographicSizeFor(19.5f / 9.0f), 11.7f, 1e-4f);
    EXPECT_NEAR(play::OrthographicSizeFor(16.0f / 9.0f), 9.6f, 1e-4f);
    // Visible width = 2 x size / ratio stays 10.8.
    const float ratio = 2340.0f / 1080.0f;
    EXPECT_NEAR(2.0f * play::OrthographicSizeFor(ratio) / ratio, 10.8f, 1e-4f);
}

TEST(ShotCounters, ClearResetsTheShotButNotTheRunningTotal) {
    using economy::Statistics;
    Statistics::Clear();
    // The total is static and survives Clear, so the test compares against its starting value.
    // Three matched and one fallen add 4.
    const int before = Statistics::allFallAndMatched;
    for (int i = 0; i < 3; ++i) Statistics::AddMatched();
    Statistics::AddFall();
    EXPECT_EQ(Statistics::oneSendMatched, 3);
    EXPECT_EQ(Statistics::oneSendFall, 1);
    Statistics::Clear();
    EXPECT_EQ(Statistics::oneSendMatched, 0);
    EXPECT_EQ(Statistics::oneSendFall, 0);
    EXPECT_EQ(Statistics::allFallAndMatched, before + 4);
}

TEST(ShotCounters, NoTurntableWithoutBallEnergy) {
    using economy::Statistics;
    Statistics::Clear();
    for (int i = 0; i < 10; ++i) Statistics::AddMatched();
    // Ten matched bubbles are on the counter, but without ball energy Save still returns false.
    // The flag is static, so it is set to true again afterwards for whatever test runs next.
    Statistics::BallEnergyInForce = false;
    EXPECT_FALSE(Statistics::Save());
    Statistics::BallEnergyInForce = true;
    Statistics::Clear();
}

}  // namespace
