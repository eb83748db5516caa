#include "panels_fixture.hpp"

#include <gtest/gtest.h>

#include "app/game_components.hpp"
#include "board/map_datas.hpp"
#include "board/node_manager.hpp"
#include "engine/game_start.hpp"
#include "engine/ui/text.hpp"
#include "play/input_data.hpp"
#include "play/teach_play.hpp"

namespace paneltest {

std::string PanelsTest::TextOf(const engine::GameObject* root, const std::string& path) {
    engine::GameObject* o = root ? root->Find(path) : nullptr;
    auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : "<no text at " + path + ">";
}

bool PanelsTest::Shown(const engine::GameObject* root, const std::string& path) {
    if (!root) return false;
    const engine::GameObject* o = path.empty() ? root : root->Find(path);
    return o && o->ActiveInHierarchy();
}

void PanelsTest::StartOfflineBoard() {
    // The board model, the shot queue and the tutorial count live for the
    // process: an earlier test's board must not be this one's.
    BubblesCore::NodeManager::Instance().Reset();
    play::InputData::Instance().Reset();
    play::TeachPlay::Reset();
    BubblesCore::MapDatas::ClearCheckPoints();
    m_boardStarted = true;
    app::InstallGameStart();
    engine::GameStartContext ctx{E(), true, ""};
    ASSERT_TRUE(engine::GameStart::Run("offline", ctx));
    StepSeconds(1.0f);
    auto* game = economy::GameManager::Instance;
    ASSERT_NE(game, nullptr);
    center = std::make_unique<net::InnerMessageCenter>(&util);
    game->util = &util;
    game->innerMessageCenter = center.get();
}

void PanelsTest::StopOfflineBoard() {
    if (!m_boardStarted) return;
    m_boardStarted = false;
    BubblesCore::NodeManager::Instance().Reset();
    play::InputData::Instance().view = nullptr;
    play::InputData::Instance().Reset();
    BubblesCore::MapDatas::ClearCheckPoints();
}

}  // namespace paneltest
