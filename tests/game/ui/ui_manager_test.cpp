#include "ui/ui_manager.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "ui/award_effect.hpp"
#include "ui/global_notice_pool.hpp"
#include "ui/global_notice_panel.hpp"
#include "ui/ui_base_element.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui_fixture.hpp"

namespace uitest {
namespace {

using ui::UICommands;
using ui::UIManager;

// Modal only once InitElement has run. The tests call it by hand, and the non-modal test gets its
// panel by leaving that call out.
class ModalPanel : public ui::UIBaseElement {
public:
    void InitElement(engine::GameObject*) override { SetMaskControl(true); }
};

TEST_F(UITest, LayersAreBuiltInOrderAndMissingPanelTemplatesAreSkippedByName) {
    UIManager& mgr = Boot();
    ASSERT_TRUE(mgr.worldModul && mgr.hud && mgr.mainUI && mgr.secondUI && mgr.noticeModul);
    // Created at the scene root in the fixed order, each drawn above the one before.
    std::vector<std::string> layers;
    std::vector<int> orders;
    // Roots without a canvas are passed over, so the exact list compared below holds the layers
    // alone.
    for (const auto& root : E().Roots())
        if (auto* canvas = root->GetComponent<engine::Canvas>()) {
            layers.push_back(root->Name());
            orders.push_back(canvas->SortingOrder());
        }
    EXPECT_EQ(layers, (std::vector<std::string>{"WorldUI", "HUD", "MainUI", "SecondUI", "NoticeUI"}));
    EXPECT_TRUE(std::is_sorted(orders.begin(), orders.end()));
    EXPECT_EQ(mgr.hud->GetCanvas()->PlaneDistance(), 5);

    EXPECT_NE(mgr.noticeModul->loadingPanel, nullptr);
    EXPECT_NE(mgr.noticeModul->globalNotice, nullptr);
    EXPECT_NE(mgr.noticeModul->globalLoadingRing, nullptr);
    EXPECT_NE(mgr.noticeModul->updatePanel, nullptr);
    EXPECT_NE(mgr.hud->topBar, nullptr);
    EXPECT_NE(mgr.secondUI->feverPanel, nullptr);
    EXPECT_NE(mgr.healthUI, nullptr);

    // Each notice-layer panel subscribed once, to its own commands.
    for (auto cmd : {UICommands::ShowNotice, UICommands::GlobalLoading, UICommands::LoadingPanelOpen,
                     UICommands::LoadingPanelClose, UICommands::LoadingProgress})
        EXPECT_EQ(ui::UICommandRegistry::HandlerCount(cmd), 1u) << ui::UICommandName(cmd);
}

TEST_F(UITest, ACommandSentBeforeTheUiManagerStartsReachesNobody) {
    // No manager exists yet. The half second after Boot() is 30 frames, time enough for a command
    // that had been queued to show up as a created notice.
    UIManager::CallUICmd(UICommands::ShowNotice, {std::string("too early")});
    UIManager& mgr = Boot();
    StepSeconds(0.5f);
    EXPECT_EQ(mgr.noticeModul->globalNotice->Pool()->CreatedCount(), 0u);
    // The count is read with no Step() in between, so the handler has to run inside CallUICmd
    // itself.
    UIManager::CallUICmd(UICommands::ShowNotice, {std::string("now")});
    EXPECT_EQ(mgr.noticeModul->globalNotice->Pool()->CreatedCount(), 1u);
}

TEST_F(UITest, ReloadingTheGameSceneLeavesOnlyTheNewPanelsSubscribed) {
    Boot();
    Step();
    ASSERT_TRUE(E().LoadScene("BubbleGame"));
    Step();
    // A handler left over from the first load would make a count 2, and the notice sent below
    // would then be handled twice.
    for (auto cmd : {UICommands::ShowNotice, UICommands::GlobalLoading, UICommands::LoadingProgress})
        EXPECT_EQ(ui::UICommandRegistry::HandlerCount(cmd), 1u) << ui::UICommandName(cmd);
    UIManager::CallUICmd(UICommands::ShowNotice, {std::string("after the reload")});
    // Instance() is read again here, so the pool belongs to the manager that is current after the
    // reload.
    EXPECT_EQ(UIManager::Instance()->noticeModul->globalNotice->Pool()->CreatedCount(), 1u);
}

TEST_F(UITest, OpeningAModalPanelTwiceAndClosingOncePopsBoth) {
    auto* panel = E().CreateObject("Menu")->AddComponent<ModalPanel>();
    panel->InitElement(nullptr);
    panel->OpenUI();
    panel->OpenUI();
    // Each OpenUI pushes its own entry, even for a panel that is already open. The single CloseUI
    // below takes the depth from 2 straight to 0 and resets the open count with it.
    EXPECT_EQ(UIManager::ControlMaskDepth(), 2u);
    EXPECT_EQ(panel->OpenCount(), 2);
    EXPECT_TRUE(MaskControl());
    panel->CloseUI();
    EXPECT_EQ(UIManager::ControlMaskDepth(), 0u);
    EXPECT_EQ(panel->OpenCount(), 0);
    EXPECT_FALSE(MaskControl());
    EXPECT_TRUE(Logged("Menu即将入栈", common::LogLevel::Info));
    EXPECT_TRUE(Logged("开启玩家控制", common::LogLevel::Info));
}

TEST_F(UITest, TwoModalPanelsGiveControlBackOnlyWhenBothAreClosed) {
    auto* first = E().CreateObject("Redeem")->AddComponent<ModalPanel>();
    auto* second = E().CreateObject("Menu")->AddComponent<ModalPanel>();
    first->InitElement(nullptr);
    second->InitElement(nullptr);
    first->OpenUI();
    second->OpenUI();
    // The stack holds Redeem, then Menu. Closing Redeem removes Menu's entry, and closing Menu
    // later removes Redeem's. What keeps the mask set is the number of entries left, not whose
    // they are.
    first->CloseUI();  // pops the top entry, which is the menu's
    EXPECT_TRUE(Logged("Menu出栈", common::LogLevel::Info));
    EXPECT_EQ(UIManager::ControlMaskDepth(), 1u);
    EXPECT_TRUE(MaskControl());
    second->CloseUI();
    EXPECT_EQ(UIManager::ControlMaskDepth(), 0u);
    EXPECT_FALSE(MaskControl());
}

TEST_F(UITest, APopOnAnEmptyStackOnlyLogsAndClearsTheFlag) {
    // The flag is set by hand with nothing on the stack, so its being false afterwards is the work
    // of the pop.
    economy::GameManager::Instance->MaskControl = true;
    UIManager::RemoveUIControlMaks();
    EXPECT_EQ(UIManager::ControlMaskDepth(), 0u);
    EXPECT_FALSE(MaskControl());
    EXPECT_TRUE(Logged("当前栈内剩余：0", common::LogLevel::Info));
}

TEST_F(UITest, ANonModalPanelCountsOpensWithoutTouchingTheMask) {
    auto* panel = E().CreateObject("TopBar")->AddComponent<ModalPanel>();
    panel->OpenUI();
    panel->OpenUI();
    EXPECT_EQ(panel->OpenCount(), 2);
    EXPECT_EQ(UIManager::ControlMaskDepth(), 0u);
    // One close drops the open count from 2 to 0, the same rule as for a modal panel.
    panel->CloseUI();
    EXPECT_EQ(panel->OpenCount(), 0);
}

TEST_F(UITest, CommonSpritesAreKeyedByNameAndAMissingOneIsLogged) {
    UIManager& mgr = Boot();
    auto coin = mgr.GetSprite("coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->Name(), "coin");
    EXPECT_EQ(mgr.GetSprite("coin"), coin);  // decoded once, then shared
    EXPECT_EQ(mgr.GetSprite("nothing_here"), nullptr);
    EXPECT_TRUE(Logged("no sprite nothing_here", common::LogLevel::Warning));
}

TEST_F(UITest, AwardTextsComeFromThePoolAndGoBackAfterHalfASecond) {
    UIManager& mgr = Boot();
    Step();
    mgr.worldModul->ShowBlockAwardEffect({1, 2, 0}, "15");
    mgr.worldModul->ShowBlockAwardEffect({-1, 2, 0}, "0.01", mgr.effectdollerColor, mgr.effectOutlinedollerColor);
    std::vector<ui::AwardEffect*> views;
    // The last argument has to take in inactive objects as well: the second search below still
    // expects two views while one of them lies idle in the pool.
    mgr.worldModul->gameObject()->GetComponentsInChildren<ui::AwardEffect>(views, true);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->AwardText()->GetText(), "15");
    EXPECT_NEAR(views[0]->gameObject()->Position().x, 1, 1e-4);
    EXPECT_EQ(views[1]->AwardText()->GetColor().g, mgr.effectdollerColor.g);
    // 0.4 seconds is 24 frames, so both texts are still on show and the pool list is empty. The 12
    // frames after that make 36, past the 30 of the half second, and both views are back.
    StepSeconds(0.4f);
    EXPECT_TRUE(mgr.uiPool->awardEffectsList.empty());
    StepSeconds(0.2f);
    ASSERT_EQ(mgr.uiPool->awardEffectsList.size(), 2u);
    EXPECT_FALSE(views[0]->gameObject()->ActiveSelf());

    mgr.worldModul->ShowBlockAwardEffect({0, 0, 0}, "7");
    std::vector<ui::AwardEffect*> after;
    mgr.worldModul->gameObject()->GetComponentsInChildren<ui::AwardEffect>(after, true);
    EXPECT_EQ(after.size(), 2u) << "an idle view is reused before a new one is made";
    EXPECT_EQ(mgr.uiPool->awardEffectsList.size(), 1u);
}

TEST_F(UITest, ClearedBubbleAwardsThatWouldOverlapAddUpOrStepAside) {
    UIManager& mgr = Boot();
    Step();
    const auto live = [&] {
        std::vector<ui::AwardEffect*> views, shown;
        mgr.worldModul->gameObject()->GetComponentsInChildren<ui::AwardEffect>(views, false);
        for (ui::AwardEffect* v : views)
            if (v->gameObject()->ActiveInHierarchy()) shown.push_back(v);
        return shown;
    };
    // Three dropped bubbles of one shot popping close together, the third
    // after the first has been up for a while: one label, the sum, kept up.
    mgr.worldModul->ShowClearedAward({0, 2, 0}, 10, false);
    mgr.worldModul->ShowClearedAward({0.3f, 2.3f, 0}, 10, false);
    StepSeconds(0.3f);
    mgr.worldModul->ShowClearedAward({-0.2f, 1.7f, 0}, 10, false);
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(live()[0]->AwardText()->GetText(), "30");
    StepSeconds(0.4f);
    EXPECT_EQ(live().size(), 1u) << "the last addition keeps it up";

    // Dollars carry their sign, wider than a cell, so side by side
    // neighbours add up the same way; a coin label where they stand goes
    // just above them, clear of them. Labels a cell apart that fit stay apart.
    mgr.worldModul->ShowClearedAward({-3, -2, 0}, 0.01, true);
    mgr.worldModul->ShowClearedAward({-2.02f, -2, 0}, 0.01, true);
    mgr.worldModul->ShowClearedAward({-2.5f, -2, 0}, 10, false);
    mgr.worldModul->ShowClearedAward({3, -2, 0}, 10, false);
    mgr.worldModul->ShowClearedAward({3.98f, -2, 0}, 10, false);
    const std::vector<ui::AwardEffect*> now = live();
    std::vector<std::string> texts;
    for (ui::AwardEffect* v : now) texts.push_back(v->AwardText()->GetText());
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"$0.02", "10", "10", "10", "30"}));
    const ui::AwardEffect* dollar = nullptr;
    const ui::AwardEffect* coin = nullptr;
    for (ui::AwardEffect* v : now) {
        if (v->AwardText()->GetText() == "$0.02") dollar = v;
        if (v->AwardText()->GetText() == "10" && v->gameObject()->Position().x < 0) coin = v;
    }
    ASSERT_TRUE(dollar && coin);
    const float height = coin->AwardText()->FontSize() * std::fabs(coin->AwardText()->gameObject()->LossyScale().x);
    EXPECT_GE(coin->gameObject()->Position().y - dollar->gameObject()->Position().y, height * 0.99f);
    StepSeconds(0.6f);
    EXPECT_TRUE(live().empty());
}

TEST_F(UITest, APanelOpenedWithASiblingIndexDrawsJustAboveItsOpener) {
    engine::GameObject* layer = E().CreateObject("SecondUI");
    engine::GameObject* redeem = E().CreateObject("Redeem", layer);
    E().CreateObject("Turntable", layer);
    engine::GameObject* menu = E().CreateObject("Menu", layer);
    E().CreateObject("Settings", layer);
    auto* panel = redeem->AddComponent<ModalPanel>();
    // The children start as Redeem 0, Turntable 1, Menu 2, Settings 3. Taking Redeem out moves
    // Menu down to 1, so Redeem has to land at 2, not 3, to sit just above it.
    panel->PlaceAboveSibling(menu->SiblingIndex());
    EXPECT_EQ(redeem->SiblingIndex(), menu->SiblingIndex() + 1);
    EXPECT_EQ(layer->GetChild(2), redeem);
    // Redeem now moves down from 2, so nothing below the target shifts and it lands at 0 + 1 = 1.
    panel->PlaceAboveSibling(0);  // opened by a panel below it
    EXPECT_EQ(layer->GetChild(1), redeem);
}

}  // namespace
}  // namespace uitest
