// The top bar, the floating awards and the newcomer notice, driven only by
// their UI commands on the real templates.
#include "economy/currency.hpp"
#include "economy/reward_category.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/preferences.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "panels/float_award.hpp"
#include "panels/top_bar.hpp"
#include "panels_fixture.hpp"

namespace paneltest {
namespace {

using economy::CurrencyType;
using economy::RewardCategory;
using ui::UICommands;
using ui::UIManager;

class TopBarTest : public PanelsTest {
protected:
    panels::TopBar& Bar() {
        UIManager& mgr = Boot();
        bar = On<panels::TopBar>(mgr.hud->topBar);
        EXPECT_NE(bar, nullptr);
        return *bar;
    }
    panels::TopBar* bar = nullptr;
};

TEST_F(TopBarTest, StartsWithEmptyCountsAndHiddenBadges) {
    panels::TopBar& b = Bar();
    // The counts start as empty text and not "0", so nothing is claimed before the first command
    // brings a figure.
    EXPECT_EQ(b.fruitNumText->GetText(), "");
    EXPECT_EQ(b.spinNumText->GetText(), "");
    EXPECT_FALSE(b.spinRedPoint->ActiveSelf());
    EXPECT_FALSE(b.turntableRedPoint->ActiveSelf());
    EXPECT_EQ(b.turntableProgress->FillAmount(), 0);
}

TEST_F(TopBarTest, BalancesShowAtOnceOrCountUpInTheirFormats) {
    panels::TopBar& b = Bar();
    UIManager::CallUICmd(UICommands::RefreshHUDTopBar, {CurrencyType::chip, 1234567.0f, 0.0f, 0.0f});
    EXPECT_EQ(b.coinText->GetText(), "1,234,567");

    UIManager::CallUICmd(UICommands::RefreshHUDTopBar, {CurrencyType::money, 1.5f, 0.2f, 1.0f});
    Step();
    // Dollars read with their sign and cents as they count up.
    ASSERT_EQ(b.dollarText->GetText().substr(0, 1), "$");
    const float first = std::stof(b.dollarText->GetText().substr(1));
    EXPECT_GE(first, 1.0f);
    EXPECT_LT(first, 1.1f);
    Step(5);
    const float middle = std::stof(b.dollarText->GetText().substr(1));
    EXPECT_GT(middle, 1.1f);
    EXPECT_LT(middle, 1.5f);
    StepSeconds(0.2f);
    EXPECT_EQ(b.dollarText->GetText(), "$1.50");

    UIManager::CallUICmd(UICommands::RefreshHUDTopBar, {CurrencyType::chip, 2500.9f, 0.3f, 1000.0f});
    StepSeconds(0.4f);
    EXPECT_EQ(b.coinText->GetText(), "2,500");
    // Any other currency leaves both texts alone.
    UIManager::CallUICmd(UICommands::RefreshHUDTopBar, {CurrencyType::none, 7.0f, 0.0f, 0.0f});
    EXPECT_EQ(b.coinText->GetText(), "2,500");
    EXPECT_EQ(b.dollarText->GetText(), "$1.50");
}

TEST_F(TopBarTest, FruitCountArrivesAfterItsDelay) {
    panels::TopBar& b = Bar();
    // The second argument is the delay: nothing shows after 0.4 s, and the count is there by 0.55
    // s. The later call leaves it out and takes effect without a step.
    UIManager::CallUICmd(UICommands::RefreshAllFruitNum, {7, 0.5f});
    StepSeconds(0.4f);
    EXPECT_EQ(b.fruitNumText->GetText(), "");
    StepSeconds(0.15f);
    EXPECT_EQ(b.fruitNumText->GetText(), "7/25");
    // The count may come as text as well as a number; both end up in front of the same "/25".
    UIManager::CallUICmd(UICommands::RefreshAllFruitNum, {std::string("12")});
    EXPECT_EQ(b.fruitNumText->GetText(), "12/25");
}

TEST_F(TopBarTest, LuckyProgressShowsTheRedPointUnlessTodaysSpinIsTaken) {
    panels::TopBar& b = Bar();
    ASSERT_NE(economy::StatisticModul::Instance, nullptr);
    struct Case {
        float progress;
        int status;
        bool redPoint;
    };
    // The point needs full progress and a status other than 2: 1.0 with status 1 shows it, 1.0
    // with status 2 does not, and 0.99 falls just short. The fill follows the progress in all four
    // rows.
    for (const Case& c : {Case{0.5f, 0, false}, Case{1.0f, 1, true}, Case{1.0f, 2, false}, Case{0.99f, 1, false}}) {
        economy::StatisticModul::Instance->LuckyFreeStatus = c.status;
        // Switched on beforehand so that the rows expecting false prove that the progress command
        // turns the point off, and not merely that it was never lit.
        UIManager::CallUICmd(UICommands::SetActiveTurntableRedpoint, {true});
        UIManager::CallUICmd(UICommands::RefreshTurntableProgress, {c.progress});
        EXPECT_EQ(b.turntableRedPoint->ActiveSelf(), c.redPoint) << c.progress << " status " << c.status;
        EXPECT_FLOAT_EQ(b.turntableProgress->FillAmount(), c.progress);
    }
}

TEST_F(TopBarTest, SpinBadgeAndButtonsFollowTheirCommands) {
    panels::TopBar& b = Bar();
    UIManager::CallUICmd(UICommands::RefreshSpinNum, {std::string("3")});
    EXPECT_TRUE(b.spinRedPoint->ActiveSelf());
    EXPECT_EQ(b.spinNumText->GetText(), "3");
    // Zero hides the badge altogether instead of showing "0".
    UIManager::CallUICmd(UICommands::RefreshSpinNum, {0});
    EXPECT_FALSE(b.spinRedPoint->ActiveSelf());

    UIManager::CallUICmd(UICommands::InteractableTurntableBtn, {false});
    EXPECT_FALSE(b.turntableBtn->Interactable());
    // Without an argument the command means true, so it can be sent bare to give the button back.
    UIManager::CallUICmd(UICommands::InteractableTurntableBtn);
    EXPECT_TRUE(b.turntableBtn->Interactable());
    UIManager::CallUICmd(UICommands::SetTruntableEntranceAvailable_LuckyFree, {false});
    // Here the button's object itself is switched off, unlike the interactable command above,
    // which leaves it visible but unresponsive.
    EXPECT_FALSE(b.turntableBtn->gameObject()->ActiveSelf());

    UIManager::CallUICmd(UICommands::SetTruntableAnim_LuckyFree, {false});
    EXPECT_FALSE(b.IdleAnimationPlaying());
    UIManager::CallUICmd(UICommands::SetTruntableAnim_LuckyFree, {true});
    EXPECT_TRUE(b.IdleAnimationPlaying());
}

TEST_F(TopBarTest, ButtonsOpenTheirPanels) {
    panels::TopBar& b = Bar();
    std::vector<UICommands> sent;
    for (auto cmd : {UICommands::OpenMenu, UICommands::OpenCashOut_Coin, UICommands::OpenCashOut_Dollar,
                     UICommands::OpenFruitPanel, UICommands::OpenTurnTable_LuckyFree})
        UIManager::RegisterCMD(cmd, [&sent, cmd](const ui::UIArgs&) { sent.push_back(cmd); });
    for (engine::Button* button : {b.menuBtn, b.coinBtn, b.dollarBtn, b.fruitBtn, b.redeemBtn, b.turntableBtn})
        button->Click();
    // Six buttons send five different commands, because the coin and redeem buttons both open the
    // coin cash-out.
    EXPECT_EQ(sent, (std::vector<UICommands>{UICommands::OpenMenu, UICommands::OpenCashOut_Coin,
                                             UICommands::OpenCashOut_Dollar, UICommands::OpenFruitPanel,
                                             UICommands::OpenCashOut_Coin, UICommands::OpenTurnTable_LuckyFree}));
}

class FloatAwardTest : public PanelsTest {
protected:
    panels::FloatAward& Award() {
        UIManager& mgr = Boot();
        award = On<panels::FloatAward>(mgr.hud->floatAward);
        EXPECT_NE(award, nullptr);
        return *award;
    }
    panels::FloatAward* award = nullptr;
};

TEST_F(FloatAwardTest, SlotPrizesShowInTheirKindsFormat) {
    panels::FloatAward& a = Award();
    struct Case {
        RewardCategory kind;
        std::any amount;
        std::string shown;
    };
    const Case cases[] = {{RewardCategory::money, std::string("0.5"), "+$0.50"},
                          {RewardCategory::money, 2.0f, "+$2.00"},
                          {RewardCategory::chip, std::string("1000"), "+1,000"},
                          {RewardCategory::ball, 10, "+10"},
                          {RewardCategory::fruit7, std::string("3"), "+3"}};
    for (const Case& c : cases) {
        int done = 0;
        UIManager::CallUICmd(UICommands::GetSlotFloatAward, {c.kind, c.amount, ui::UIAction([&done] { ++done; })});
        EXPECT_TRUE(a.slotFloat->ActiveSelf());
        EXPECT_EQ(a.slotText->GetText(), c.shown);
        // The label rises, waits and only then runs the completion action.
        StepSeconds(0.4f);
        EXPECT_EQ(done, 0);
        StepSeconds(0.5f + a.interval1);
        EXPECT_EQ(done, 1) << c.shown;
        EXPECT_FALSE(a.slotFloat->ActiveSelf());
    }
}

TEST_F(FloatAwardTest, ASkippedSlotPrizeShowsNothingAndRunsNoAction) {
    panels::FloatAward& a = Award();
    int done = 0;
    // The fourth argument asks for a skip. The completion action is dropped along with the label,
    // so a caller that passes true must not wait for it.
    UIManager::CallUICmd(UICommands::GetSlotFloatAward,
                         {RewardCategory::chip, std::string("50"), ui::UIAction([&done] { ++done; }), true});
    StepSeconds(2);
    EXPECT_FALSE(a.slotFloat->ActiveSelf());
    EXPECT_EQ(done, 0);
}

TEST_F(FloatAwardTest, CoinAndDollarLabelsFlyToTheTopBarAndRunTheActionOnce) {
    panels::FloatAward& a = Award();
    int done = 0;
    UIManager::CallUICmd(UICommands::GetFloatAward, {1000.0f, 0.0f, ui::UIAction([&done] { ++done; })});
    EXPECT_TRUE(a.coinFloat->ActiveSelf());
    EXPECT_FALSE(a.dollarFloat->ActiveSelf());
    EXPECT_EQ(a.coinText->GetText(), "+ 1,000");
    StepSeconds(1.5f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(a.coinFloat->ActiveSelf());

    UIManager::CallUICmd(UICommands::GetFloatAward, {0.0f, 0.02f, ui::UIAction([&done] { ++done; })});
    EXPECT_FALSE(a.coinFloat->ActiveSelf());
    EXPECT_TRUE(a.dollarFloat->ActiveSelf());
    EXPECT_EQ(a.dollarText->GetText(), "+ $0.02");
    StepSeconds(1.5f);
    EXPECT_EQ(done, 2);
}

// Where a ball prize's particles end is checked on the running board, against
// the real ball counter (Screens.ABallPrizesParticlesEndOnTheBallCounter).
TEST_F(FloatAwardTest, MoneyCoinAndFruitParticlesFlyToTheirTopBarIcons) {
    panels::FloatAward& a = Award();
    auto* bar = On<panels::TopBar>(UIManager::Instance()->hud->topBar);
    EXPECT_EQ(a.ParticleTarget(static_cast<int>(RewardCategory::money)), bar->moneyImage->gameObject());
    EXPECT_EQ(a.ParticleTarget(static_cast<int>(RewardCategory::chip)), bar->chipImage->gameObject());
    EXPECT_EQ(a.ParticleTarget(static_cast<int>(RewardCategory::fruit3)), bar->fruitImage->gameObject());
}

TEST_F(PanelsTest, TheNewcomerNoticeShowsOncePerDeviceAndDismissesAfterItsHint) {
    UIManager& mgr = Boot();
    engine::GameObject* notice = mgr.hud->fresherChecker;
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(Shown(notice));
    UIManager::CallUICmd(UICommands::OpenFresher);
    EXPECT_TRUE(Shown(notice));
    EXPECT_TRUE(MaskControl());
    EXPECT_FALSE(Shown(notice, "root/clickAnywhere_Text"));
    auto* backdrop = notice->Find("blackMask")->GetComponent<engine::Button>();
    backdrop->Click();
    EXPECT_TRUE(Shown(notice)) << "a tap before the hint is ignored";
    // The hint is hidden at first and visible by 1.6 s. From then on a tap on the same backdrop
    // closes the notice and releases the mask.
    StepSeconds(1.6f);
    EXPECT_TRUE(Shown(notice, "root/clickAnywhere_Text"));
    backdrop->Click();
    EXPECT_FALSE(Shown(notice));
    EXPECT_FALSE(MaskControl());
    EXPECT_EQ(engine::Preferences::GetInt("Fresher", 0), 1);

    // The stored value 1 under "Fresher" now keeps the notice shut, so the same command that
    // opened it before has no visible effect.
    UIManager::CallUICmd(UICommands::OpenFresher);
    EXPECT_FALSE(Shown(notice));
}

}  // namespace
}  // namespace paneltest
