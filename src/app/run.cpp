#include "app/run.hpp"

#include "app/backend_link.hpp"

#include "common/log.hpp"
#include "common/random.hpp"
#include "engine/core/quit_signals.hpp"
#include "engine/engine.hpp"
#include "engine/game_start.hpp"
#include "engine/input/input_script.hpp"
#include "engine/services/http_client.hpp"
#include "net/exchange_runner.hpp"
#include "panels/panel_addresses.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace app {
namespace {

// The scene shown when the game has installed no start of its own.
constexpr const char* kExampleScene = "TweenDemo";

engine::EngineConfig MakeConfig(const CommandLine& cmd) {
    engine::EngineConfig config;
    config.headless = cmd.headless;
    config.renderer = cmd.renderer;
    config.fixedStep = cmd.fixedStep;
    config.windowWidth = cmd.windowWidth;
    config.windowHeight = cmd.windowHeight;
    return config;
}

bool OpenFirstScene(engine::Engine& engine, const CommandLine& cmd) {
    if (!cmd.scene.empty()) return engine.LoadScene(cmd.scene);
    engine::GameStartContext context{engine, cmd.offline, cmd.traceFile};
    const std::string start = cmd.offline ? "offline" : "game";
    // A start the game installed and that failed ends the run; only without
    // any game start is the example scene shown.
    if (engine::GameStart::Has(start)) return engine::GameStart::Run(start, context);
    return engine.LoadScene(kExampleScene);
}

// Touch script and screenshots, both keyed by frame number, in either mode.
bool InstallFrameStart(engine::Engine& engine, const CommandLine& cmd,
                       std::shared_ptr<engine::InputScript>& script) {
    if (!cmd.inputFile.empty()) {
        script = std::make_shared<engine::InputScript>();
        std::string error;
        if (!script->LoadFile(cmd.inputFile, error)) {
            common::LogError(error);
            return false;
        }
    }
    auto shots = std::make_shared<std::multimap<std::int64_t, std::string>>();
    for (const auto& s : cmd.screenshots) {
        if (cmd.headless && s.frame >= cmd.frames)
            common::LogWarning("screenshot of frame " + std::to_string(s.frame) + " is past the last frame (" +
                               std::to_string(cmd.frames - 1) + "); not written");
        shots->emplace(s.frame, s.file);
    }
    engine.SetFrameStart([script, shots, &engine](std::int64_t frame, engine::Input& input) {
        // Headless: what the backend answered to last frame's requests is
        // handed on now, whatever the network's timing.
        if (net::ExchangeRunner::Lockstep()) net::ExchangeRunner::FrameStart(frame);
        if (script) script->Feed(frame, input, engine.ScreenWidth(), engine.ScreenHeight());
        auto [from, to] = shots->equal_range(frame);
        for (auto it = from; it != to; ++it) engine.CaptureFrame(it->second);
    });
    return true;
}

// After the last frame the bundled backend may go on serving, so that a page
// the game opened (the cash-out page) can still be visited in a browser. The
// frames have stopped: the game itself sends nothing more.
void KeepServing(const BackendLink& backend, int seconds) {
    if (!backend.Embedded()) {
        common::LogWarning("--keep-serving: no bundled backend runs in this process; nothing to keep serving");
        return;
    }
    common::LogInfo("last frame done; the bundled backend keeps serving on " + backend.GameUrl() + " for up to " +
                    std::to_string(seconds) + " s, or until the game is stopped");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!engine::QuitSignalled() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    common::LogInfo(engine::QuitSignalled() ? "stopped; the bundled backend stops serving"
                                            : "--keep-serving time is up; the bundled backend stops serving");
}

int RunHeadless(engine::Engine& engine, const CommandLine& cmd, const BackendLink& backend) {
    for (int frame = 0; frame < cmd.frames && !engine.QuitRequested(); ++frame) engine.Step(engine::Time::kFixedStep);
    if (cmd.keepServingSeconds > 0 && !engine.QuitRequested()) KeepServing(backend, cmd.keepServingSeconds);
    return engine.CaptureFailures() > 0 ? 1 : 0;
}

}  // namespace

int Run(const CommandLine& commandLine, const Settings& settings) {
    panels::PanelAddresses::supportMail = settings.supportMail;
    panels::PanelAddresses::termsUrl = settings.termsUrl;
    panels::PanelAddresses::privacyUrl = settings.privacyUrl;
    panels::PanelAddresses::storeUrl = settings.storeUrl;
    const std::uint64_t seed = commandLine.seed.value_or(static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    common::Random::Seed(seed);
    common::LogInfo("random seed " + std::to_string(seed));

#ifdef __EMSCRIPTEN__
    // Headless frames run back to back without giving fetch a turn, so no
    // exchange could ever be answered.
    if (commandLine.headless && !commandLine.offline && commandLine.scene.empty()) {
        common::LogError("the browser build runs headless offline only: add --offline");
        return 2;
    }
#endif
    // Declared before the engine so that the bundled backend outlives every
    // request the game still has in flight when the engine goes.
    BackendLink backend;
    if (!commandLine.offline && commandLine.scene.empty()) {
        std::string error;
        if (!backend.Start(settings, common::Paths::DataDir(), error)) {
            common::LogError(error);
            return 2;
        }
    }
    net::ExchangeRunner::SetLockstep(commandLine.headless);

    auto owned = std::make_unique<engine::Engine>(MakeConfig(commandLine));
    engine::Engine& engine = *owned;
    if (engine.WindowFailed()) {
        common::LogError("no window could be opened (is a display available?); use --headless to run without one");
        return 1;
    }
    std::shared_ptr<engine::InputScript> script;
    if (!InstallFrameStart(engine, commandLine, script)) return 2;
    if (!OpenFirstScene(engine, commandLine)) return 1;
    if (!commandLine.statsFile.empty()) engine.EnableFrameStats();
#ifdef __EMSCRIPTEN__
    // In the browser RunWindowed hands the frames to the page and this call
    // is left at once, its locals unwound: the page's engine must outlive it.
    if (!commandLine.headless) owned.release();
#endif
    int status = commandLine.headless ? RunHeadless(engine, commandLine, backend) : engine.RunWindowed(commandLine.frames);
    if (!commandLine.headless && engine.CaptureFailures() > 0) status = 1;
    if (!commandLine.statsFile.empty() && !engine.WriteFrameStats(commandLine.statsFile)) status = 1;
    // Requests still in flight end now instead of holding the exit for their
    // time-outs; their outcomes are never handed on.
    engine::HttpClient::AbortAllTransfers();
    return status;
}

}  // namespace app
