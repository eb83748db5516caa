#include "app/start_scene.hpp"

#include <vector>

#include "common/log.hpp"
#include "economy/game_manager.hpp"
#include "net/reporter.hpp"
#include "support/audio_manager.hpp"
#include "support/i_manager.hpp"
#include "ui/text_getter.hpp"
#include "ui/ui_manager.hpp"

namespace app {

namespace {

struct Hooks {
    StartScene::Step loadReports;
    StartScene::Step gameManagerStart;
    StartScene::Step startConnection;
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

void OpenLoadingPanel() { ui::UIManager::CallUICmd(ui::UICommands::LoadingPanelOpen); }

}  // namespace

void StartScene::SetReportLoader(Step step) { TheHooks().loadReports = std::move(step); }
void StartScene::SetGameManagerStart(Step step) { TheHooks().gameManagerStart = std::move(step); }
void StartScene::SetConnectionStarter(Step step) { TheHooks().startConnection = std::move(step); }
void StartScene::ResetHooks() { TheHooks() = Hooks{}; }

void StartScene::Awake() {
    ui::TextGetter::Init();

    std::vector<support::IManager*> managers;
    for (const auto& c : gameObject()->Components())
        if (auto* m = dynamic_cast<support::IManager*>(c.get())) managers.push_back(m);
    for (auto* m : managers) m->InitInstance();

    // The pending reports of the last run are back before any request goes out.
    if (auto& load = TheHooks().loadReports) load();
    else net::Reporter::LoadReportFile();

    if (auto* audio = GetComponent<support::AudioManager>()) audio->InitManager();
    else common::LogError("StartScene: no AudioManager on the start object");
    if (auto& start = TheHooks().gameManagerStart) start();
    else if (auto* gm = economy::GameManager::Instance) gm->InitManager();
    else common::LogError("StartScene: no GameManager on the start object");
    if (auto* uiManager = GetComponent<ui::UIManager>()) uiManager->InitManager();
    else common::LogError("StartScene: no UIManager on the start object");
}

void StartScene::Start() {
    if (auto& connect = TheHooks().startConnection) connect();
    else if (auto* gm = economy::GameManager::Instance) gm->StartConnection();
    else OpenLoadingPanel();
}

}  // namespace app
