// The start of `--offline` play: the endless board with no backend. The
// bundled checkpoint configuration stands in for the backend's, the board's
// components are registered, the trace (if asked for) is opened before the
// board's views subscribe, and the scene "BubbleGame" is loaded with the board
// set to start on its own first frame.
#include "app/offline_start.hpp"

#include "app/start_scene.hpp"
#include "board/map_datas.hpp"
#include "common/inner_msg.hpp"
#include "common/log.hpp"
#include "economy/game_manager.hpp"
#include "engine/engine.hpp"
#include "engine/game_start.hpp"
#include "engine/resources/resources.hpp"
#include "ui/ui_manager.hpp"
#include "play/bubble_core.hpp"
#include "play/play_components.hpp"
#include "play/trace_writer.hpp"

namespace app {
namespace {

constexpr const char* kCheckpointConfig = "config/checkpoint";
constexpr const char* kScene = "BubbleGame";

bool LoadBundledCheckpoints() {
    const auto json = engine::Resources::LoadJson(kCheckpointConfig);
    if (!json) {
        common::LogError(std::string("offline play needs the bundled ") + kCheckpointConfig + ".json");
        return false;
    }
    common::InnerMsg msg(*json);
    msg.msgType = common::InnerMessageType::Checkpoint;
    static BubblesCore::MapDatas mapDatas;
    mapDatas.DealMsg(msg);
    if (BubblesCore::MapDatas::CheckPoints().Empty()) {
        common::LogError(std::string("offline play stops: the bundled ") + kCheckpointConfig +
                         ".json gives no usable region (see the line above)");
        return false;
    }
    return true;
}

bool StartOffline(engine::GameStartContext& ctx) {
    play::RegisterPlayComponents();
    if (!LoadBundledCheckpoints()) return false;
    BubblesCore::MapDatas::SetMoneySource([] { return 0.0f; });
    // No backend: the start component wires the game manager, and
    // the "connection" is over at once, so the loading screen goes.
    StartScene::SetGameManagerStart([] {
        if (auto* gm = economy::GameManager::Instance) gm->InitManager();
    });
    // The bundled figures come in on the first frame, where the backend's
    // replies would start.
    StartScene::SetConnectionStarter([] {
        if (auto* gm = economy::GameManager::Instance) gm->StartOffline();
        ui::UIManager::CallUICmd(ui::UICommands::LoadingPanelClose);
    });
    if (!ctx.traceFile.empty() && !play::OpenRunTrace(ctx.traceFile)) return false;
    if (!ctx.engine.LoadScene(kScene)) {
        common::LogError(std::string("no scene ") + kScene);
        return false;
    }
    play::BubbleCore* core = ctx.engine.FindComponent<play::BubbleCore>(true);
    if (!core) {
        common::LogError(std::string("the scene ") + kScene + " has no BubbleCore");
        return false;
    }
    core->m_isStartGame = true;
    return true;
}

}  // namespace

void InstallOfflineStart() { engine::GameStart::Register("offline", StartOffline); }

}  // namespace app
