#include "economy/game_flow.hpp"

#include "board/app_const.hpp"
#include "common/log.hpp"
#include "common/number_format.hpp"
#include "ui/ui_command_registry.hpp"

namespace economy {
namespace {
GameManager g_gameManager;
PropTimeLogic g_propTime;
StatisticModul g_statistics;
}  // namespace

GameManager* GameManager::Instance = &g_gameManager;
PropTimeLogic* PropTimeLogic::Instance = &g_propTime;
StatisticModul* StatisticModul::Instance = &g_statistics;

void GameManager::InitManager() {
    if (m_wired) return;
    m_wired = true;
    // No turntable panel yet: the offer is declined at once, so the board
    // goes on (it scrolls and reopens aiming when the panel closes).
    ui::UICommandRegistry::Register(ui::UICommands::OpenTurnTable, [](const ui::UIArgs&) {
        common::LogInfo("turntable offered; no panel yet, closing it");
        ui::UICommandRegistry::Call(ui::UICommands::CloseTurntablePanel);
    });
}

bool GameManager::UploadRewardInfo(int matchCount, int fallCount) {
    const int cleared = matchCount + fallCount;
    common::LogInfo("shot settled: matched " + std::to_string(matchCount) + ", fallen " + std::to_string(fallCount));
    return cleared >= BubblesCore::AppConst::ShowTurntableBubbleCount;
}

bool GameManager::UploadRewardInfoOnly(int matchCount, int fallCount, float doller) {
    common::LogInfo("prop-time shot settled: matched " + std::to_string(matchCount) + ", fallen " +
                    std::to_string(fallCount) + ", dollars " + common::FloatText(doller));
    return false;
}

bool PropTimeLogic::AddIntegral(int, int, float& doller) {
    doller = 0.0f;
    return false;
}

void StatisticModul::AddCurrency(CurrencyType ctype, float increment, float changeTime) {
    if (ctype != CurrencyType::money && ctype != CurrencyType::chip) return;
    common::LogInfo(std::string("credit ") + (ctype == CurrencyType::money ? "money " : "chip ") +
                    common::FloatText(increment) + " over " + common::FloatText(changeTime) + " s");
}

}  // namespace economy
