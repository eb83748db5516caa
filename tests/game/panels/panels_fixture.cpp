#include "panels_fixture.hpp"

#include <gtest/gtest.h>

#include "engine/game_start.hpp"
#include "engine/ui/text.hpp"
#include "platform/game_components.hpp"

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
    platform::InstallGameStart();
    engine::GameStartContext ctx{E(), true, ""};
    ASSERT_TRUE(engine::GameStart::Run("offline", ctx));
    StepSeconds(1.0f);
    auto* game = economy::GameManager::Instance;
    ASSERT_NE(game, nullptr);
    center = std::make_unique<net::InnerMessageCenter>(&util);
    game->util = &util;
    game->innerMessageCenter = center.get();
}

}  // namespace paneltest
