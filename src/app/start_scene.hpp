// StartScene: the start component of the game scene, on the object that
// also carries the managers. When it is created it loads the text table,
// publishes every manager's Instance (InitInstance on each IManager of its
// object), reloads the pending reports, then starts the audio manager, the
// game manager and the UI manager in that order. On its first frame it opens
// the connection: the game manager's StartConnection, which shows the
// loading panel and starts the server conversation.
//
// Each step that belongs to another manager can be replaced by a hook (the
// offline start has no backend to connect to); without a game manager the
// first frame only opens the loading panel, so the game waits there.
#pragma once

#include <functional>

#include "engine/scene/component.hpp"

namespace app {

class StartScene : public engine::Component {
public:
    using Step = std::function<void()>;
    // In place of Reporter.LoadReportFile, which runs before any manager starts.
    static void SetReportLoader(Step step);
    // In place of GameManager.InitManager (between the audio and the UI manager).
    static void SetGameManagerStart(Step step);
    // In place of GameManager.StartConnection, on the first frame.
    static void SetConnectionStarter(Step step);
    // Back to the defaults (tests).
    static void ResetHooks();

    void Awake() override;
    void Start() override;
};

}  // namespace app
