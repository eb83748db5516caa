// The back key (Escape, a phone's back button): it closes the top panel by
// that panel's own back button, and on the bare board asks whether to quit.
#include "../panels/panels_fixture.hpp"
#include "economy/reward_datas.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "ui/quit_panel.hpp"
#include "ui/text_getter.hpp"

namespace paneltest {
namespace {

using ui::UICommands;
using ui::UIManager;

class BackKeyTest : public PanelsTest {
protected:
    void TearDown() override {
        economy::RewardDatas::ResetForTests();
        PanelsTest::TearDown();
    }
    // The board as the player meets it: the loading screen gone.
    ui::UIManager& BootToBoard() {
        ui::UIManager& mgr = Boot();
        Step();
        UIManager::CallUICmd(UICommands::LoadingPanelClose);
        return mgr;
    }
    void Back() {
        E().Input().QueueKey(engine::Key::Back);
        Step();
    }
    engine::Button* ButtonAt(engine::GameObject* root, const std::string& path) {
        engine::GameObject* o = root->Find(path);
        return o ? o->GetComponent<engine::Button>() : nullptr;
    }
};

TEST_F(BackKeyTest, ClosesTheTopPanelFirstThenAsksToQuitOnTheBareBoard) {
    UIManager& mgr = BootToBoard();
    engine::GameObject* menu = mgr.secondUI->menuPanel;
    engine::GameObject* settings = mgr.secondUI->settingPanel;
    ui::QuitPanel* quit = mgr.noticeModul->quitPanel;
    ASSERT_TRUE(menu && settings && quit);
    UIManager::CallUICmd(UICommands::OpenMenu);
    ButtonAt(menu, "root/settingBtn")->Click();
    ASSERT_TRUE(Shown(settings));

    Back();  // the settings, opened over the menu, go first
    EXPECT_FALSE(Shown(settings));
    EXPECT_TRUE(Shown(menu));
    EXPECT_TRUE(MaskControl());
    EXPECT_FALSE(quit->Shown());
    Back();
    EXPECT_FALSE(Shown(menu));
    EXPECT_FALSE(MaskControl());
    EXPECT_FALSE(quit->Shown());

    Back();  // the bare board: the question, modal, in the game's texts
    ASSERT_TRUE(quit->Shown());
    EXPECT_TRUE(MaskControl());
    EXPECT_EQ(TextOf(quit->gameObject(), "root/panel/title_text"), ui::TextGetter::Get(ui::QuitPanel::TEXT_TITLE));
    EXPECT_EQ(TextOf(quit->gameObject(), "root/panel/stayBtn/label"), ui::TextGetter::Get(ui::QuitPanel::TEXT_STAY));
    Back();  // the key again is "keep playing"
    EXPECT_FALSE(quit->Shown());
    EXPECT_FALSE(MaskControl());
    EXPECT_FALSE(E().QuitRequested());

    Back();
    ASSERT_TRUE(quit->Shown());
    quit->QuitButton()->Click();
    EXPECT_TRUE(E().QuitRequested());
}

TEST_F(BackKeyTest, APanelWithoutABackButtonOnTopKeepsTheKey) {
    UIManager& mgr = BootToBoard();
    engine::GameObject* fever = mgr.secondUI->feverPanel;
    ui::QuitPanel* quit = mgr.noticeModul->quitPanel;
    ASSERT_TRUE(fever && quit);
    UIManager::CallUICmd(UICommands::ShowFeverPanel, {std::string("1200"), std::string("300"), std::string("0.35")});
    Back();
    EXPECT_TRUE(Shown(fever));
    EXPECT_FALSE(quit->Shown()) << "the summary closes by itself; the key must not reach the board below";
}

TEST_F(BackKeyTest, TheWheelClosesOnlyOnceItsCloseButtonShows) {
    BootWithChannel();
    Step();
    UIManager::CallUICmd(UICommands::LoadingPanelClose);
    UIManager& mgr = *UIManager::Instance();
    engine::GameObject* wheel = mgr.secondUI->turntablePanel;
    ASSERT_NE(wheel, nullptr);
    // Eight coin prizes: enough for the wheel to open.
    common::Json section = common::Json::array();
    for (int i = 0; i < 8; ++i)
        section.push_back({{"type", 2}, {"amount", 100 + i}, {"level", 0}, {"create_weight", 1}, {"show_weight", 1}});
    economy::RewardDatas::ConfigRewardData(economy::RewardGetterSource::turntable, {{"2", {{"0", section}}}});
    economy::GameManager::Instance->TurntableFirstFree = true;
    UIManager::CallUICmd(UICommands::OpenTurnTable, {economy::StatisticModul::Instance});
    ASSERT_TRUE(Shown(wheel));
    ASSERT_FALSE(Shown(wheel, "bgRoot/closeBtn"));
    Back();
    EXPECT_TRUE(Shown(wheel)) << "no close button yet: the key does nothing";
    EXPECT_FALSE(mgr.noticeModul->quitPanel->Shown());
    StepSeconds(mgr.close_ad_delay + 0.5f);
    ASSERT_TRUE(Shown(wheel, "bgRoot/closeBtn"));
    Back();
    EXPECT_FALSE(Shown(wheel));
    EXPECT_FALSE(mgr.noticeModul->quitPanel->Shown());
}

TEST_F(BackKeyTest, TheLoadingScreenAsksToQuitAsTheBoardDoes) {
    UIManager& mgr = Boot();
    Step();
    UIManager::CallUICmd(UICommands::LoadingPanelOpen);
    Back();
    EXPECT_TRUE(mgr.noticeModul->quitPanel->Shown());
}

TEST_F(BackKeyTest, OnePressClosesOneThing) {
    UIManager& mgr = BootToBoard();
    engine::GameObject* menu = mgr.secondUI->menuPanel;
    ASSERT_NE(menu, nullptr);
    UIManager::CallUICmd(UICommands::OpenMenu);
    E().Input().QueueKey(engine::Key::Back);
    E().Input().QueueKey(engine::Key::Back);
    Step();
    EXPECT_FALSE(Shown(menu));
    EXPECT_FALSE(mgr.noticeModul->quitPanel->Shown());
}

}  // namespace
}  // namespace paneltest
