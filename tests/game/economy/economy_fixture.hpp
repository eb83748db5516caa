// What the economy's tests share: a private preferences file, a device clock
// the test moves, the text table's few keys, and a record of the UI commands
// and analytics events sent, with their arguments.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/test_folder.hpp"
#include "common/paths.hpp"
#include "common/random.hpp"
#include "economy/game_manager.hpp"
#include "economy/health_center.hpp"
#include "economy/rate_helper.hpp"
#include "economy/reward_datas.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/preferences.hpp"
#include "ui/text_getter.hpp"
#include "ui/ui_command_registry.hpp"

namespace economytest {

// The handler receives its arguments by reference and stores its own UIArgs here, so a test can
// inspect them after the sending call has returned.
struct SentCommand {
    ui::UICommands cmd;
    ui::UIArgs args;
};

// The hooks set here are static and capture this fixture, so a derived fixture that overrides
// SetUp or TearDown has to call the base version too. The derived SetUp calls it first, so that
// its own objects start on the private preferences and recorded hooks.
class EconomyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testing_support::FreshTestFolder("vexel-economy").string();
        common::Paths::SetDataDir(m_dir);
        engine::Preferences::Reopen(m_dir + "/preferences.json");
        // A fixed seed makes the random draws repeat from run to run.
        common::Random::Seed(12);
        ui::TextGetter::LoadTable(R"({"30001": "Next ball in ", "30002": "No balls", "30010": "Not finished"})");
        ui::UICommandRegistry::Clear();
        // A handler is given the arguments but not the command, so the lambda captures cmd by
        // value to label the record.
        for (ui::UICommands cmd : ui::kAllUICommands)
            ui::UICommandRegistry::Register(cmd, [this, cmd](const ui::UIArgs& args) { sent.push_back({cmd, args}); });
        // Reads now at the time of the call, so a test moves the clock by changing the member.
        economy::HealthCenter::DeviceClock = [this] { return now; };
        // Three senders append to one list, which lets a test check the order of events across
        // them.
        economy::GameManager::TrackEventHook = [this](const std::string& e) { events.push_back(e); };
        economy::HealthCenter::TrackEvent = [this](const std::string& e) { events.push_back(e); };
        economy::StatisticModul::TrackEvent = [this](const std::string& e) { events.push_back(e); };
        economy::GameManager::UploadHook = [this](int origin, const std::vector<economy::RewardsReward>& r, int n,
                                                  int free) { uploads.push_back({origin, r, n, free}); };
        economy::RateHelper::ResetForTests();
        economy::RewardDatas::ResetForTests();
    }
    // The statics outlive the fixture. Left set, they would call into a destroyed object during a
    // later test.
    void TearDown() override {
        ui::UICommandRegistry::Clear();
        economy::HealthCenter::DeviceClock = nullptr;
        economy::HealthCenter::TrackEvent = nullptr;
        economy::StatisticModul::TrackEvent = nullptr;
        economy::GameManager::TrackEventHook = nullptr;
        economy::GameManager::UploadHook = nullptr;
        // SetUp does not set this hook; a test that needs it installs its own, which may capture
        // that test's locals.
        economy::GameManager::WatchVideoAddHealthHook = nullptr;
        economy::RateHelper::ResetForTests();
        economy::RewardDatas::ResetForTests();
        std::filesystem::remove_all(m_dir);
    }

    // The commands of one kind, oldest first.
    std::vector<ui::UIArgs> Sent(ui::UICommands cmd) const {
        std::vector<ui::UIArgs> out;
        for (const auto& s : sent)
            if (s.cmd == cmd) out.push_back(s.args);
        return out;
    }
    std::vector<ui::UICommands> Order() const {
        std::vector<ui::UICommands> out;
        for (const auto& s : sent) out.push_back(s.cmd);
        return out;
    }
    template <typename T>
    static T Arg(const ui::UIArgs& args, std::size_t i) {
        // A missing or mistyped argument records a failure without stopping the test, and the
        // caller then compares against a value-initialized T.
        T v{};
        EXPECT_TRUE(args.Read(i, v)) << "argument " << i;
        return v;
    }

    struct Upload {
        int origin;
        std::vector<economy::RewardsReward> rewards;
        int bubbleNum;
        int freeTurntable;
    };

    std::int64_t now = 1'700'000'000;
    std::vector<SentCommand> sent;
    std::vector<std::string> events;
    std::vector<Upload> uploads;
    std::string m_dir;
};

}  // namespace economytest
