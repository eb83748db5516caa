// Renders every panel over the running board, the way the gallery in docs/
// shows them: the offline board, real templates and art, commands as the
// game sends them. Pictures go to $VEXEL_GALLERY_DIR when set (the docs'
// gallery is made this way), else to the test's own folder.
#include <cstdlib>
#include <filesystem>

#include "economy/reward_datas.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/engine.hpp"
#include "engine/game_start.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "panels/turntable_panel.hpp"
#include "panels_fixture.hpp"

namespace paneltest {
namespace {

using common::InnerMessageType;
using economy::CurrencyType;
using ui::UICommands;
using ui::UIManager;

class PanelGallery : public PanelsTest {
protected:
    void StartBoard() {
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
    std::string out;
};

TEST_F(PanelGallery, EveryPanelRendersOverTheBoard) {
    StartBoard();
    UIManager& mgr = *UIManager::Instance();
    auto* stats = economy::StatisticModul::Instance;
    stats->ChangeCurrencyToValue(CurrencyType::chip, 12480, 0);
    stats->ChangeCurrencyToValue(CurrencyType::money, 8.75f, 0);
    UIManager::CallUICmd(UICommands::RefreshAllFruitNum, {9});
    UIManager::CallUICmd(UICommands::RefreshTurntableProgress, {0.65f});
    StepSeconds(0.5f);
    Shot("topbar");

    UIManager::CallUICmd(UICommands::GetFloatAward, {1200.0f, 0.35f, ui::UIAction{}});
    StepSeconds(0.35f);
    Shot("float_award");
    StepSeconds(1.5f);

    // The wheel: a fixed prize, mid-spin and landed.
    common::Json section = common::Json::array();
    const int types[] = {1, 2, 1001, 2007, 2, 1, 2012, 2};
    const float amounts[] = {0.5f, 800, 10, 2, 2500, 1.2f, 1, 300};
    for (int i = 0; i < 8; ++i)
        section.push_back({{"type", types[i]}, {"amount", amounts[i]}, {"level", 0}, {"create_weight", i == 0 ? 1 : 0}, {"show_weight", 1}});
    economy::RewardDatas::ResetForTests();
    economy::RewardDatas::ConfigRewardData(economy::RewardGetterSource::turntable, {{"2", {{"0", section}}}});
    economy::GameManager::Instance->TurntableFirstFree = true;
    UIManager::CallUICmd(UICommands::OpenTurnTable, {stats});
    StepSeconds(2.5f);
    Shot("wheel_open");
    auto* wheel = mgr.secondUI->turntablePanel->GetComponent<panels::TurntablePanel>();
    wheel->turnButton->Click();
    StepSeconds(1.2f);
    Shot("wheel_spinning");
    for (int i = 0; i < 900 && wheel->CurrentState() != panels::TurntablePanel::State::None; ++i) {
        if (wheel->CurrentState() == panels::TurntablePanel::State::End &&
            std::fabs(wheel->tmpAngle - wheel->endAngle) < 1.5f) {
            Shot("wheel_landed");
            break;
        }
        Step();
    }
    StepSeconds(0.25f);
    Shot("wheel_prize_flying");
    StepSeconds(2.5f);
    economy::RewardDatas::ResetForTests();

    Deliver(InnerMessageType::Fruit, common::Json::object({{"2001", 3}, {"2002", 1}, {"2005", 2}, {"2007", 4}, {"2009", 1},
                                                           {"2012", 1}, {"2013", 6}, {"2016", 1}, {"2020", 2}}));
    UIManager::CallUICmd(UICommands::OpenFruitPanel);
    Step();
    Shot("fruit_album");
    mgr.secondUI->fruitPanel->Find("root/backBtn")->GetComponent<engine::Button>()->Click();

    UIManager::CallUICmd(UICommands::ShowFeverPanel, {std::string("2480"), std::string("1,560"), std::string("0.42")});
    StepSeconds(0.4f);
    Shot("fever");
    StepSeconds(2.6f);

    Deliver(InnerMessageType::CashList, common::Json::parse(R"([
        {"id": 1, "in_type": 1, "in_amount": "100", "out_amount": "100", "name": "Cash card $100", "amount": "999", "icon": "PAYPAL"},
        {"id": 2, "in_type": 1, "in_amount": "200", "out_amount": "200", "name": "Gift card $200", "amount": "999", "icon": "AMAZON"},
        {"id": 3, "in_type": 1, "in_amount": "5", "out_amount": "5", "name": "Cash $5", "amount": "999", "icon": "MONEY"},
        {"id": 4, "in_type": 2, "in_amount": "5000000", "out_amount": "50", "name": "Coins to $50", "amount": "999", "icon": "PAYPAL"},
        {"id": 5, "in_type": 3, "in_amount": "Fruits", "out_amount": "300", "name": "20 kinds of fruit = $300", "amount": "999", "icon": "MONEY"}])"));
    UIManager::CallUICmd(UICommands::OpenCashOut_Coin);
    Step();
    Shot("redeem");
    // Nine cards: more than the panel holds, scrolled by a drag part of the way down.
    common::Json more = common::Json::array();
    const char* names[] = {"Cash $1", "Cash $2", "Cash $5", "Cash card $10", "Cash card $20", "Gift card $25",
                           "Cash card $50", "Cash card $100"};
    const int prices[] = {1, 2, 5, 10, 20, 25, 50, 100};
    for (int i = 0; i < 8; ++i)
        more.push_back({{"id", i + 1}, {"in_type", 1}, {"in_amount", std::to_string(prices[i])},
                        {"out_amount", std::to_string(prices[i])}, {"name", names[i]}, {"amount", "999"},
                        {"icon", i % 2 ? "PAYPAL" : "MONEY"}});
    Deliver(InnerMessageType::CashList, more);
    UIManager::CallUICmd(UICommands::OpenCashOut_Coin);
    StepSeconds(0.3f);
    Shot("redeem_nine_cards");
    Drag({540, 1500}, 560);
    Shot("redeem_scrolled");

    common::Json records = common::Json::array();
    const int statuses[] = {103, 3, 1, 4};
    for (int i = 0; i < 4; ++i)
        records.push_back({{"id", 10 - i}, {"freeze_type", i == 2 ? 2 : 1}, {"address", "player@example.org"},
                           {"status", statuses[i]}, {"created_at", "2026-12-2" + std::to_string(4 - i) + " 10:1" + std::to_string(i)},
                           {"name", i == 2 ? "Coins to $50" : "Cash $5"}, {"out_amount", i == 2 ? 50 : 5}});
    UIManager::CallUICmd(UICommands::OpenTransactionPanel, {mgr.secondUI->redeemPanel->SiblingIndex()});
    Deliver(InnerMessageType::WithdrawHistory, records);
    Step();
    Shot("history");
    // Twelve records, scrolled to the end.
    common::Json longer = common::Json::array();
    for (int i = 0; i < 12; ++i)
        longer.push_back({{"id", 30 - i}, {"freeze_type", i % 4 == 2 ? 2 : 1}, {"address", "player@example.org"},
                          {"status", statuses[i % 4]},
                          {"created_at", "2026-12-" + std::to_string(24 - i) + " 1" + std::to_string(i % 10) + ":2" + std::to_string(i % 6)},
                          {"name", i % 4 == 2 ? "Coins to $50" : "Cash $5"}, {"out_amount", i % 4 == 2 ? 50 : 5}});
    Deliver(InnerMessageType::WithdrawHistory, longer);
    StepSeconds(1.5f);
    Drag({540, 1700}, 1400);
    Shot("history_scrolled");
    mgr.secondUI->transactionPanel->Find("root/backBtn")->GetComponent<engine::Button>()->Click();
    mgr.secondUI->redeemPanel->Find("root/backBtn")->GetComponent<engine::Button>()->Click();

    UIManager::CallUICmd(UICommands::OpenMenu);
    Step();
    Shot("menu");
    mgr.secondUI->menuPanel->Find("root/settingBtn")->GetComponent<engine::Button>()->Click();
    Step();
    Shot("settings");
    mgr.secondUI->settingPanel->Find("topRoot/backBtn")->GetComponent<engine::Button>()->Click();
    mgr.secondUI->menuPanel->Find("topRoot/backBtn")->GetComponent<engine::Button>()->Click();

    UIManager::CallUICmd(UICommands::SetGetBallChance, {3});
    UIManager::CallUICmd(UICommands::GetBallPanelOpen);
    StepSeconds(0.4f);
    Shot("extra_balls");
    mgr.mainUI->getBallPanel->Find("root/panel/noThanks_btn")->GetComponent<engine::Button>()->Click();
    StepSeconds(0.3f);

    UIManager::CallUICmd(UICommands::ShowEvaluate);
    StepSeconds(0.4f);
    mgr.mainUI->evaluatePanel->Find("root/panel/stars/star4")->GetComponent<engine::Button>()->Click();
    Shot("rating");
    mgr.mainUI->evaluatePanel->Find("root/panel/later_btn")->GetComponent<engine::Button>()->Click();
    StepSeconds(0.3f);

    UIManager::CallUICmd(UICommands::OpenFresher);
    StepSeconds(1.7f);
    Shot("newcomer");
    mgr.hud->fresherChecker->Find("blackMask")->GetComponent<engine::Button>()->Click();

    UIManager::CallUICmd(UICommands::UpdateVersion, {std::string("False"), std::string("https://store.example.org/app"), std::string("1.5.0")});
    Step();
    Shot("update_optional");
    UIManager::CallUICmd(UICommands::UpdateVersion, {std::string("True"), std::string("https://store.example.org/app"), std::string("2.0.0")});
    Step();
    Shot("update_forced");
}

}  // namespace
}  // namespace paneltest
