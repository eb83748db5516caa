#include "economy/game_manager.hpp"

#include "board/app_const.hpp"
#include "common/log.hpp"
#include "common/number_format.hpp"
#include "ui/ui_command_registry.hpp"

namespace economy {

GameManager::~GameManager() {
    if (Instance == this) Instance = nullptr;
}

void GameManager::InitInstance() { Instance = this; }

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

void GameManager::StartConnection() {}

void GameManager::StartGame() {}

bool GameManager::CanShootBall() { return true; }

void GameManager::BeginShootBall() {}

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

void GameManager::AddDestoryBlockCount(int) {}
void GameManager::HandleUserStartBallCount() {}
void GameManager::HandleNoHealthEvent() {}
void GameManager::CheckFresher() {}
void GameManager::TrackEvent(const std::string&) {}

}  // namespace economy
