// Renders the panels over the running board, the way the gallery in docs/
// shows them: the offline board, real templates and art, real shots, and
// what the backend would send (balances, fruits, offers, history) delivered
// the way its replies are. Every picture is a state the game reaches: a new
// player's first wheel and first cash, a returning player's screens. (The
// update dialogs come up during the start, before any board: the game
// itself takes them, see tests/e2e/update_dialogs.sh.)
// Pictures go to $VEXEL_GALLERY_DIR when set (the docs' gallery is made this
// way), else to the test's own folder.
#include <cstdlib>
#include <filesystem>

#include "common/random.hpp"
#include "economy/health_center.hpp"
#include "economy/prop_time_logic.hpp"
#include "economy/reward_datas.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "panels/turntable_panel.hpp"
#include "play/touch_input.hpp"
#include "ui/award_effect.hpp"
#include "panels_fixture.hpp"

namespace paneltest {
namespace {

using common::InnerMessageType;
using ui::UICommands;
using ui::UIManager;

class PanelGallery : public PanelsTest {
protected:
    void StartBoard() {
        // The same board and draws whichever test ran before.
        common::Random::Seed(7);
        StartOfflineBoard();
        const char* dir = std::getenv("VEXEL_GALLERY_DIR");
        out = dir && *dir ? dir : m_dir + "/gallery";
        std::filesystem::create_directories(out);
    }
    void Shot(const std::string& name) {
        const std::string path = out + "/" + name + ".png";
        E().CaptureFrame(path);
        Step();
        EXPECT_GT(std::filesystem::file_size(path), 10000u) << name;
    }
    void Click(engine::GameObject* panel, const std::string& path) {
        ASSERT_NE(panel, nullptr);
        engine::GameObject* o = panel->Find(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<engine::Button>()->Click();
    }
    // A touch dragged `up` pixels toward the top over half a second, held, then
    // released, and the list left to settle.
    void Drag(common::Vec2 from, float up) {
        E().Input().Queue({engine::PointerEventKind::Down, from});
        Step();
        for (int i = 1; i <= 30; ++i) {
            E().Input().Queue({engine::PointerEventKind::Move, {from.x, from.y - up * i / 30}});
            Step();
        }
        Step(10);
        E().Input().Queue({engine::PointerEventKind::Up, {from.x, from.y - up}});
        StepSeconds(0.5f);
    }
    // A player's shot: press where to aim, move a little, let go.
    void Press(common::Vec2 at) {
        E().Input().Queue({engine::PointerEventKind::Down, at});
        Step();
        for (int i = 0; i < 6; ++i) {
            E().Input().Queue({engine::PointerEventKind::Move, {at.x + i, at.y}});
            Step();
        }
        E().Input().Queue({engine::PointerEventKind::Up, {at.x + 6, at.y}});
        Step();
    }
    // Waits until the shooter takes a touch again (at most four seconds).
    void Settle() {
        Step(10);
        for (int i = 0; i < 240 && !play::TouchInput::Instance->m_isCanInput; ++i) Step();
        Step(20);
    }
    int LiveLabels() const {
        std::vector<ui::AwardEffect*> views;
        UIManager::Instance()->worldModul->gameObject()->GetComponentsInChildren<ui::AwardEffect>(views, false);
        int live = 0;
        for (ui::AwardEffect* v : views) live += v->gameObject()->ActiveInHierarchy();
        return live;
    }
    // Fires at the aims in turn; when `labels` is given, captures the frame of
    // the first shot that shows at least `least` award labels at once.
    void Play(const std::vector<common::Vec2>& aims, const std::string& labels = "", int least = 3) {
        bool taken = labels.empty();
        for (common::Vec2 aim : aims) {
            Press(aim);
            for (int i = 0; i < 150 && !taken; ++i) {
                Step();
                if (LiveLabels() >= least) {
                    Step(6);
                    Shot(labels);
                    taken = true;
                }
            }
            Settle();
        }
        EXPECT_TRUE(taken) << "no shot showed " << least << " award labels for " << labels;
    }
    static std::vector<common::Vec2> Aims(int n) {
        const common::Vec2 some[] = {{300, 700}, {780, 650}, {540, 560}, {200, 900}, {880, 900}, {420, 620}, {660, 600}};
        std::vector<common::Vec2> aims;
        for (int i = 0; i < n; ++i) aims.push_back(some[i % 7]);
        return aims;
    }
    // The prize tables for the wheel: a fixed first prize and seven to show.
    static void WheelTables(int prizeType, float prizeAmount) {
        common::Json section = common::Json::array();
        const int types[] = {prizeType, 2, 1001, 2007, 2, 1, 2012, 2};
        const float amounts[] = {prizeAmount, 800, 10, 2, 2500, 1.2f, 1, 300};
        for (int i = 0; i < 8; ++i)
            section.push_back({{"type", types[i]}, {"amount", amounts[i]}, {"level", 0}, {"create_weight", i == 0 ? 1 : 0},
                               {"show_weight", 1}});
        economy::RewardDatas::ResetForTests();
        economy::RewardDatas::ConfigRewardData(economy::RewardGetterSource::turntable, {{"2", {{"0", section}}}});
    }
    std::string out;
};

// A new player: nothing in the balances, the day's first wheel is free, its
// prize is the first cash, which brings up the newcomer card; then the first
// shots on the board, and every ball shot.
TEST_F(PanelGallery, ANewPlayersFirstWheelFirstCashAndFirstShots) {
    StartBoard();
    UIManager& mgr = *UIManager::Instance();
    auto* stats = economy::StatisticModul::Instance;
    ASSERT_EQ(stats->Coin().CurrentMicros(), 0);
    ASSERT_EQ(stats->Dollar().CurrentMicros(), 0);

    WheelTables(1, 0.5f);
    panels::TurntablePanel::DrawOverride = [] { return panels::TurntablePanel::Draw{5, 6}; };
    economy::GameManager::Instance->TurntableFirstFree = true;
    UIManager::CallUICmd(UICommands::OpenTurnTable, {stats});
    StepSeconds(2.5f);
    Shot("wheel_open");
    auto* wheel = mgr.secondUI->turntablePanel->GetComponent<panels::TurntablePanel>();
    wheel->turnButton->Click();
    StepSeconds(1.2f);
    Shot("wheel_spinning");
    for (int i = 0; i < 900 && wheel->CurrentState() != panels::TurntablePanel::State::None; ++i) {
        if (wheel->CurrentState() == panels::TurntablePanel::State::End && std::fabs(wheel->tmpAngle - wheel->endAngle) < 2.0f) {
            Shot("wheel_landed");
            break;
        }
        Step();
    }
    for (int i = 0; i < 300 && wheel->Opened(); ++i) Step();
    StepSeconds(0.25f);
    Shot("wheel_prize_flying");
    // The credit lands with the label; the coins are still 0, so the first
    // cash brings up the newcomer card.
    StepSeconds(2.5f);
    ASSERT_TRUE(Shown(mgr.hud->fresherChecker));
    Shot("newcomer");
    Click(mgr.hud->fresherChecker, "blackMask");
    panels::TurntablePanel::DrawOverride = {};
    economy::RewardDatas::ResetForTests();
    Step();

    Play(Aims(6), "shot_awards");
    StepSeconds(0.5f);
    Shot("topbar");

    // Every ball shot: a touch on the board then offers the extra-balls advert.
    auto* balls = economy::HealthCenter::Instance;
    ASSERT_NE(balls, nullptr);
    const std::vector<common::Vec2> aims = Aims(7);
    for (std::size_t i = 0; i < 60 && balls->CanContinueUseBall(); ++i) Play({aims[i % aims.size()]});
    ASSERT_FALSE(balls->CanContinueUseBall());
    Press({540, 800});
    StepSeconds(0.4f);
    ASSERT_TRUE(Shown(mgr.mainUI->getBallPanel));
    Shot("extra_balls");
    Click(mgr.mainUI->getBallPanel, "root/panel/noThanks_btn");
    StepSeconds(0.3f);
}

// A returning player: the login reply's balances and fruits, the offers of
// the configuration, the withdrawal history, the menus and the rating, and
// a fever on the board.
TEST_F(PanelGallery, AReturningPlayersScreens) {
    StartBoard();
    UIManager& mgr = *UIManager::Instance();
    Deliver(InnerMessageType::Balance, common::Json::object({{"chips", 8340}, {"money", "8.78"}}));
    Deliver(InnerMessageType::Fruit, common::Json::object({{"2001", 3}, {"2002", 1}, {"2005", 2}, {"2007", 4}, {"2009", 1},
                                                           {"2010", 1}, {"2015", 2}, {"2013", 6}, {"2024", 1}}));
    UIManager::CallUICmd(UICommands::RefreshAllFruitNum, {9});
    Deliver(InnerMessageType::CashList, common::Json::parse(R"([
        {"id": 1, "in_type": 1, "in_amount": "5", "out_amount": "5", "name": "Cash $5", "amount": "999", "icon": "MONEY"},
        {"id": 2, "in_type": 1, "in_amount": "100", "out_amount": "100", "name": "Cash card $100", "amount": "999", "icon": "PAYPAL"},
        {"id": 3, "in_type": 1, "in_amount": "200", "out_amount": "200", "name": "Gift card $200", "amount": "999", "icon": "AMAZON"},
        {"id": 4, "in_type": 2, "in_amount": "5000000", "out_amount": "50", "name": "Coins to $50", "amount": "999", "icon": "PAYPAL"},
        {"id": 5, "in_type": 3, "in_amount": "Fruits", "out_amount": "300", "name": "20 kinds of fruit = $300", "amount": "999", "icon": "MONEY"},
        {"id": 6, "in_type": 1, "in_amount": "10", "out_amount": "10", "name": "Cash card $10", "amount": "999", "icon": "MONEY"},
        {"id": 7, "in_type": 1, "in_amount": "20", "out_amount": "20", "name": "Cash card $20", "amount": "999", "icon": "PAYPAL"},
        {"id": 8, "in_type": 1, "in_amount": "50", "out_amount": "50", "name": "Cash card $50", "amount": "999", "icon": "AMAZON"}])"));
    Step();

    UIManager::CallUICmd(UICommands::OpenFruitPanel);
    Step();
    Shot("fruit_album");
    Click(mgr.secondUI->fruitPanel, "root/backBtn");

    UIManager::CallUICmd(UICommands::OpenCashOut_Coin);
    StepSeconds(0.3f);
    Shot("redeem");
    Drag({540, 1500}, 560);
    Shot("redeem_scrolled");
    // A tap on the coin card: the notice says what is still missing.
    UIManager::CallUICmd(UICommands::OpenCashOut_Coin);
    Step();
    mgr.secondUI->redeemPanel->Find("root/ScrollView/Viewport/Content")->GetChild(3)->Find("cardBtn")
        ->GetComponent<engine::Button>()->Click();
    StepSeconds(0.4f);
    Shot("redeem_notice");
    StepSeconds(3.0f);  // the notice goes

    common::Json records = common::Json::array();
    const int statuses[] = {103, 3, 1, 4};
    for (int i = 0; i < 12; ++i)
        records.push_back({{"id", 30 - i}, {"freeze_type", i % 4 == 2 ? 2 : 1}, {"address", "player@example.org"},
                           {"status", statuses[i % 4]},
                           {"created_at", "2026-12-" + std::to_string(24 - i) + " 1" + std::to_string(i % 10) + ":2" + std::to_string(i % 6)},
                           {"name", i % 4 == 2 ? "Coins to $50" : "Cash $5"}, {"out_amount", i % 4 == 2 ? 50 : 5}});
    UIManager::CallUICmd(UICommands::OpenTransactionPanel, {mgr.secondUI->redeemPanel->SiblingIndex()});
    Deliver(InnerMessageType::WithdrawHistory, records);
    StepSeconds(0.3f);
    Shot("history");
    Click(mgr.secondUI->transactionPanel, "root/backBtn");
    Click(mgr.secondUI->redeemPanel, "root/backBtn");
    Step();


    UIManager::CallUICmd(UICommands::OpenMenu);
    Step();
    Shot("menu");
    Click(mgr.secondUI->menuPanel, "root/settingBtn");
    Step();
    Click(mgr.secondUI->settingPanel, "root/panel/onoff");
    StepSeconds(0.3f);
    Shot("settings");
    Click(mgr.secondUI->settingPanel, "root/panel/onoff");
    Click(mgr.secondUI->settingPanel, "topRoot/backBtn");
    Click(mgr.secondUI->menuPanel, "topRoot/backBtn");
    Step();

    UIManager::CallUICmd(UICommands::ShowEvaluate);
    StepSeconds(0.4f);
    Click(mgr.mainUI->evaluatePanel, "root/panel/stars/star4");
    Shot("rating");
    Click(mgr.mainUI->evaluatePanel, "root/panel/later_btn");
    StepSeconds(0.3f);

    // Fever: a settled shot's points fill the bar (the way every shot's
    // are), then every ball is a bomb and every bubble carries a dollar.
    auto* fever = economy::PropTimeLogic::Instance;
    ASSERT_NE(fever, nullptr);
    for (int i = 0; i < 40 && !fever->m_isStartPropTime; ++i) {
        float dollars = 0;
        fever->AddIntegral(6, 4, dollars);
    }
    ASSERT_TRUE(fever->m_isStartPropTime);
    Step(30);
    Play(Aims(10), "fever_board", 2);
    // The minute runs out: the summary of what the fever paid.
    for (int i = 0; i < 60 * 70 && !Shown(mgr.secondUI->feverPanel); ++i) Step();
    ASSERT_TRUE(Shown(mgr.secondUI->feverPanel));
    StepSeconds(0.4f);
    Shot("fever");
}

}  // namespace
}  // namespace paneltest
