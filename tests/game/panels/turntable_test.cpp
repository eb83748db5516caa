// The prize wheel: where it stops, when the prize is paid and reported, and
// the gates in front of a spin.
#include <cmath>

#include "economy/reward_datas.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/preferences.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "panels/panel_kit.hpp"
#include "panels/turntable_panel.hpp"
#include "panels/turntable_view.hpp"
#include "panels_fixture.hpp"
#include "ui/res_load.hpp"

namespace paneltest {
namespace {

using economy::RewardCategory;
using panels::TurntablePanel;
using ui::UICommands;
using ui::UIManager;

// Eight entries in one section; only the first can be drawn, every one can
// be shown, so the prize is `prize` and the decoys are the other seven.
common::Json Tables(int prizeType, float prizeAmount) {
    common::Json section = common::Json::array();
    section.push_back({{"type", prizeType}, {"amount", prizeAmount}, {"level", 0}, {"create_weight", 1}, {"show_weight", 1}});
    // Decoys have create_weight 0, so they fill slots without ever being drawn. Their amounts run
    // from 10 to 16, so none equals a prize used here.
    const int decoys[] = {2, 2, 1, 1001, 2003, 2, 1};
    for (int i = 0; i < 7; ++i)
        section.push_back({{"type", decoys[i]}, {"amount", 10 + i}, {"level", 0}, {"create_weight", 0}, {"show_weight", 1}});
    // The same section serves both wheels under "2" and "3", the numbers that also come back as
    // the origin in the reports.
    return {{"2", {{"0", section}}}, {"3", {{"0", section}}}};
}

// Wheel boots the game and prepares the tables, the Open commands fill the slots, and SpinOut runs
// a spin to its end. Wheel has to come first, since the helpers use the pointers it stores.
class TurntableTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        economy::RewardDatas::ResetForTests();
    }
    void TearDown() override {
        // The override is static and would otherwise decide the draws of the next test as well.
        TurntablePanel::DrawOverride = {};
        economy::RewardDatas::ResetForTests();
        PanelsTest::TearDown();
    }
    // Type 2 pays coins and type 1 pays dollars. The tables must be set before the wheel is
    // opened, because the slots are filled on opening.
    TurntablePanel& Wheel(int prizeType = 2, float prizeAmount = 500) {
        UIManager& mgr = BootWithChannel();
        economy::RewardDatas::ConfigRewardData(economy::RewardGetterSource::turntable, Tables(prizeType, prizeAmount));
        economy::RewardDatas::ConfigRewardData(economy::RewardGetterSource::luckyTurntable, Tables(prizeType, prizeAmount));
        wheel = On<TurntablePanel>(mgr.secondUI->turntablePanel);
        EXPECT_NE(wheel, nullptr);
        stats = economy::StatisticModul::Instance;
        game = economy::GameManager::Instance;
        UIManager::RegisterCMD(UICommands::CloseTurntablePanel, [this](const ui::UIArgs&) { ++closed; });
        return *wheel;
    }
    void OpenOrdinary() { UIManager::CallUICmd(UICommands::OpenTurnTable, {stats}); }
    // Steps until the wheel is idle again (at most `seconds`).
    void SpinOut(float seconds = 12) {
        // Runs 60 steps per second, at most 720 with the default. Running out of steps is not
        // reported here, so a caller that needs a finished spin must check the state.
        for (int i = 0; i < static_cast<int>(seconds * 60) && wheel->CurrentState() != TurntablePanel::State::None; ++i) Step();
    }
    // Where the prize slot rests, from the pointer, in -180 … 180 (the
    // slot views are gone once the wheel has closed; their angles are fixed).
    float PrizeOffset() const {
        // Slot k has its centre at -45 * (k + 0.5) degrees. For slot 3 that is -157.5, and with a
        // resting angle of -1282.5 the sum is -1440, four whole turns, so the offset is 0.
        const float slot = -TurntablePanel::SlotAngle * (0.5f + static_cast<float>(wheel->prizeSlot));
        return std::remainder(wheel->tmpAngle + slot, 360.0f);
    }
    common::Json LastReport() const {
        // Searches from the newest request backwards, as other kinds may have been sent since.
        for (auto it = util.sent.rbegin(); it != util.sent.rend(); ++it)
            if (it->kind == net::RequestUrl::UploadRewardItem) {
                common::Json list;
                // The rewards argument is JSON held in a string. If it cannot be parsed the list
                // stays empty and a null value is returned; otherwise the newest entry is taken.
                common::TryParseJson(it->args.at("rewards"), list);
                return list.empty() ? common::Json() : list.back();
            }
        return {};
    }
    // Names the face by comparing the sprite itself; "?" means that it is none of the four.
    std::string ButtonFace() const {
        auto sprite = wheel->btnImg->GetSprite();
        return sprite == wheel->freeSprite ? "free" : sprite == wheel->getSprite ? "get"
             : sprite == wheel->claimSprite ? "claim" : sprite == wheel->claimedSprite ? "claimed" : "?";
    }

    TurntablePanel* wheel = nullptr;
    economy::StatisticModul* stats = nullptr;
    economy::GameManager* game = nullptr;
    int closed = 0;
};

// The end angle is -1440 + 45 * (k + 0.5) + jitter. Slot 6 with jitter 20 gives -1440 + 292.5 + 20
// = -1127.5.
TEST(TurntableAngles, TheRestingAngleTurnsAboutFourTimesOntoThePrizeSlot) {
    struct Case {
        int k;
        float jitter;
        float end;
    };
    for (const Case& c : {Case{3, 0, -1282.5f}, Case{0, 0, -1417.5f}, Case{6, 20, -1127.5f}, Case{0, -20, -1437.5f},
                          Case{6, -20, -1167.5f}})
        EXPECT_FLOAT_EQ(TurntablePanel::EndAngleFor(c.k, c.jitter), c.end) << "k " << c.k << " jitter " << c.jitter;
}

TEST_F(TurntableTest, TheWheelAlwaysStopsWithThePrizeSlotUnderThePointer) {
    TurntablePanel& w = Wheel(1, 0.5f);
    game->TurntableFirstFree = true;
    const TurntablePanel::Draw draws[] = {{0, 0}, {3, 0}, {6, 20}, {2, -20}, {5, 13.5f}, {1, -7}};
    for (const auto& draw : draws) {
        TurntablePanel::DrawOverride = [draw] { return draw; };
        game->TurntableFirstFree = true;
        OpenOrdinary();
        ASSERT_TRUE(w.Opened());
        ASSERT_EQ(w.tableViews.size(), 8u);
        EXPECT_EQ(w.prizeSlot, draw.slot);
        EXPECT_EQ(w.tableViews[static_cast<std::size_t>(draw.slot)]->rewardText->GetText(), "$0.50");
        w.turnButton->Click();
        EXPECT_EQ(w.CurrentState(), TurntablePanel::State::Prepared);
        EXPECT_FALSE(w.turnButton->Interactable());
        EXPECT_FALSE(w.clsoeButton->Interactable());
        // Full speed for the whole of minTime before it may slow down.
        StepSeconds(1.75f);
        EXPECT_EQ(w.CurrentState(), TurntablePanel::State::Prepared);
        StepSeconds(0.1f);
        EXPECT_EQ(w.CurrentState(), TurntablePanel::State::End);
        float lastAngle = w.roolPointer->LocalRotationZ();
        float lastStep = 1e9f;
        bool slowing = true;
        // The won slot lights up as it slows into the pointer's sector, well
        // before the panel closes, and no other slot does.
        int litFrames = 0;
        for (int i = 0; i < 600 && w.CurrentState() == TurntablePanel::State::End; ++i) {
            for (std::size_t v = 0; v < w.tableViews.size(); ++v) {
                if (static_cast<int>(v) != draw.slot) {
                    EXPECT_FALSE(w.tableViews[v]->glow->ActiveSelf()) << "slot " << v;
                }
            }
            litFrames += w.tableViews[static_cast<std::size_t>(draw.slot)]->glow->ActiveSelf();
            Step();
            const float stepBy = std::fabs(w.roolPointer->LocalRotationZ() - lastAngle);
            slowing = slowing && stepBy <= lastStep + 1e-3f;
            lastStep = stepBy;
            lastAngle = w.roolPointer->LocalRotationZ();
        }
        EXPECT_TRUE(slowing) << "the wheel only ever slows down once it eases in";
        EXPECT_GE(litFrames, 60) << "a second at least of the won slot lit";
        EXPECT_NEAR(w.tmpAngle, w.endAngle, 1.0f);
        EXPECT_NEAR(lastAngle, w.endAngle, 2.0f);
        EXPECT_LE(std::fabs(PrizeOffset()), 21.0f) << "slot " << draw.slot << " jitter " << draw.jitter;
        StepSeconds(2);
        EXPECT_FALSE(w.Opened());
    }
}

// Separates two moments: the report goes out when the wheel stops, the balance changes only when
// the flying label arrives.
TEST_F(TurntableTest, ThePrizeIsCreditedOnceWhenItArrivesAndReportedOnce) {
    TurntablePanel& w = Wheel(2, 500);
    game->TurntableFirstFree = true;
    TurntablePanel::DrawOverride = [] { return TurntablePanel::Draw{4, 0}; };
    OpenOrdinary();
    EXPECT_EQ(library->Count("turntable"), 1);
    w.turnButton->Click();
    SpinOut();
    ASSERT_EQ(w.CurrentState(), TurntablePanel::State::None);
    // Stopped: the label is on its way, the balance has not moved yet.
    EXPECT_FLOAT_EQ(stats->Coin().CurrentCurrency(), 0);
    // Event, report and close have all happened by the time the state is back at None, before any
    // money has moved.
    EXPECT_EQ(library->Count("turntable_coin"), 1);
    EXPECT_EQ(util.Count(net::RequestUrl::UploadRewardItem), 1);
    const common::Json report = LastReport();
    EXPECT_EQ(report.value("origin", -1), 2);
    EXPECT_EQ(report.value("free_turntable", -1), 1);
    ASSERT_TRUE(report["rewards"].is_array());
    EXPECT_EQ(report["rewards"][0].value("type", 0), 2);
    // The amount travels as text, so it is compared with "500" and not with a number.
    EXPECT_EQ(report["rewards"][0].value("amount", std::string()), "500");
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(MaskControl());
    StepSeconds(2.5f);
    EXPECT_FLOAT_EQ(stats->Coin().CurrentCurrency(), 500);
    // Waits well past the arrival, so a second credit or a second report would show.
    StepSeconds(2);
    EXPECT_FLOAT_EQ(stats->Coin().CurrentCurrency(), 500) << "credited once";
    EXPECT_EQ(util.Count(net::RequestUrl::UploadRewardItem), 1);
    EXPECT_FALSE(game->TurntableFirstFree) << "the day's free spin is used";
}

// Opens the wheel once with the free spin and once without, and compares the button, the tip and
// what a click starts.
TEST_F(TurntableTest, AfterTheFreeSpinTheWheelAsksForAVideo) {
    TurntablePanel& w = Wheel();
    game->TurntableFirstFree = true;
    OpenOrdinary();
    EXPECT_EQ(ButtonFace(), "free");
    EXPECT_EQ(w.tipsText->GetText(), panels::GameText(30014));
    EXPECT_FALSE(Shown(w.gameObject(), "bgRoot/closeBtn")) << "the close button waits for close_ad_delay";
    StepSeconds(2.5f);
    EXPECT_TRUE(Shown(w.gameObject(), "bgRoot/closeBtn"));
    w.clsoeButton->Click();
    EXPECT_EQ(closed, 1);

    // Closing without a spin is not relied on to use the free turn, so the flag is cleared by
    // hand.
    game->TurntableFirstFree = false;
    OpenOrdinary();
    EXPECT_EQ(ButtonFace(), "get");
    EXPECT_EQ(w.tipsText->GetText(), panels::GameText(30015));
    w.turnButton->Click();
    EXPECT_EQ(util.adverts, (std::vector<platform::ADType>{platform::ADType::turntable}));
    EXPECT_EQ(w.CurrentState(), TurntablePanel::State::None) << "the spin waits for the advert's outcome";
    EXPECT_EQ(library->Count("ad_watch"), 1);
    // Plays the part of the finished advert: this command, not the click, is what starts the
    // wheel.
    UIManager::CallUICmd(UICommands::StartTurnTableRoll);
    EXPECT_EQ(w.CurrentState(), TurntablePanel::State::Prepared);
    SpinOut();
    // A spin paid for with a video is reported with 0, where the free one sends 1.
    EXPECT_EQ(LastReport().value("free_turntable", -1), 0);
}

// Covers both ways a video can fail: it never starts, or it starts and is broken off.
TEST_F(TurntableTest, NoAdvertOrAnUnfinishedOneGivesTheButtonsBack) {
    TurntablePanel& w = Wheel();
    game->TurntableFirstFree = false;
    OpenOrdinary();
    util.advertStarts = false;
    // The start is refused within the click, so the notice is there and both buttons work again at
    // once.
    w.turnButton->Click();
    EXPECT_EQ(notices, (std::vector<std::string>{panels::GameText(30007)}));
    EXPECT_TRUE(w.turnButton->Interactable());
    EXPECT_TRUE(w.clsoeButton->Interactable());
    util.advertStarts = true;
    w.turnButton->Click();
    // While the advert runs the button is locked, and only the interrupt command gives it back.
    EXPECT_FALSE(w.turnButton->Interactable());
    UIManager::CallUICmd(UICommands::StartTurnTableRoll_Interupt);
    EXPECT_TRUE(w.turnButton->Interactable());
    EXPECT_TRUE(w.clsoeButton->Interactable());
    EXPECT_EQ(w.CurrentState(), TurntablePanel::State::None);
    EXPECT_EQ(library->Count("turntable_ad_only"), 1);
    EXPECT_EQ(library->Count("turntable_ad_click"), 2);
    // The wheel never turned, so there is no prize to report.
    EXPECT_EQ(util.Count(net::RequestUrl::UploadRewardItem), 0);
}

// Takes the status through its three values: 0 while bubbles are still missing, 1 when the spin
// can be claimed and 2 once it has been.
TEST_F(TurntableTest, TheLuckyFreeWheelWaitsForTheDaysBubblesAndTurnsOncePerDay) {
    TurntablePanel& w = Wheel(1, 0.3f);
    stats->LuckyFreeMode = 0;
    UIManager::CallUICmd(UICommands::OpenTurnTable_LuckyFree);
    EXPECT_FALSE(w.Opened()) << "no lucky-free wheel in this mode";

    stats->LuckyFreeMode = 1;
    stats->LuckyFreeStatus = 0;
    // 12 of the 30 bubbles are done. The tip names the full 30, while the notice after a click
    // names the remaining 30 - 12 = 18.
    stats->GetLuckFreeCondition = 30;
    stats->DestoryBlockCount = 12;
    UIManager::CallUICmd(UICommands::OpenTurnTable_LuckyFree);
    ASSERT_TRUE(w.Opened());
    EXPECT_EQ(w.tipsText->GetText(), panels::GameText(32004, 30));
    EXPECT_EQ(ButtonFace(), "claim");
    EXPECT_TRUE(Shown(w.gameObject(), "bgRoot/closeBtn")) << "shown at once in lucky-free mode";
    w.turnButton->Click();
    EXPECT_EQ(notices, (std::vector<std::string>{panels::GameText(32005, 18)}));
    EXPECT_EQ(w.CurrentState(), TurntablePanel::State::None);

    // Changed while the wheel is open, so the click must read the current status and not the one
    // found on opening.
    stats->LuckyFreeStatus = 1;
    w.turnButton->Click();
    // Already 2 before the wheel has stopped, so the day's spin is spent at the click and not when
    // the prize is paid.
    EXPECT_EQ(stats->LuckyFreeStatus, 2);
    SpinOut();
    EXPECT_EQ(LastReport().value("origin", -1), 3);
    StepSeconds(2);
    // The two seconds let the prize arrive; the balance is then the 0.3 dollars from the table.
    EXPECT_FLOAT_EQ(stats->Dollar().CurrentCurrency(), 0.3f);

    UIManager::CallUICmd(UICommands::OpenTurnTable_LuckyFree);
    EXPECT_EQ(ButtonFace(), "claimed");
    EXPECT_EQ(w.tipsText->GetText(), panels::GameText(32006));
    // The wheel can still be opened after the claim, but its button no longer accepts a click.
    EXPECT_FALSE(w.turnButton->Interactable());
}

// Opens and closes the wheel ten times without spinning, since closing alone is what counts.
TEST_F(TurntableTest, TheFifthAndTenthClosingAskForARatingUnlessAlreadyRated) {
    TurntablePanel& w = Wheel();
    std::vector<int> at;
    // Notes how many closes had been counted at each request, which shows when it came and not
    // only how often.
    UIManager::RegisterCMD(UICommands::ShowEvaluate, [&](const ui::UIArgs&) { at.push_back(closed); });
    for (int i = 1; i <= 10; ++i) {
        OpenOrdinary();
        w.CloseUI();
    }
    EXPECT_EQ(at, (std::vector<int>{4, 9}));  // counted before this close's own CloseTurntablePanel
    engine::Preferences::SetInt("VexelCloseIndex", 5);
    // With this flag set another close adds no request, so the size stays at 2.
    engine::Preferences::SetInt("VexelEvaluate", 1);
    OpenOrdinary();
    w.CloseUI();
    EXPECT_EQ(at.size(), 2u);
}

}  // namespace
}  // namespace paneltest
