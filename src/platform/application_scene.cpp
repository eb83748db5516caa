/*
 * Keeps one application object alive across scenes, passes native messages to QzUtils and turns
 * pause changes into background and foreground events. Awake names the object and calls
 * SuperOnAwake, which claims s_instance or refuses the start. ApplicationScene builds on that: it
 * runs the base step first and loads the game scene only if it was not refused.
 */
#include "platform/application_scene.hpp"

#include <chrono>
#include <ctime>

#include "common/log.hpp"
#include "engine/core/time.hpp"
#include "engine/engine.hpp"
#include "engine/scene/fields.hpp"
#include "platform/native_bridge.hpp"
#include "platform/qz_utils.hpp"

namespace platform {

namespace {

std::string LocalNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &local);
    return buf;
}
}  // namespace

// Returned by reference so the name can be changed, but Awake reads it once; a change after that
// does not rename the object.
std::string& QzApplication::LibraryObjectName() {
    static std::string name = "VexelNative";
    return name;
}

// The event is created on first use and belongs to no instance, so code can subscribe before the
// application object exists.
common::Event<>& QzApplication::onApplicationDidEnterBackground() {
    static common::Event<> e;
    return e;
}

common::Event<>& QzApplication::onApplicationWillEnterForeground() {
    static common::Event<> e;
    return e;
}

QzApplication::~QzApplication() {
    // Repeats the check in OnDestroy for an object deleted without that call, so s_instance is not
    // left dangling.
    if (s_instance == this) s_instance = nullptr;
}

void QzApplication::Awake() {
    gameObject()->SetName(LibraryObjectName());
    SuperOnAwake();
}

void QzApplication::SuperOnAwake() {
    if (s_instance && s_instance != this) {
        common::LogError("QzApplication: there can be only one instance; this one stops its start-up");
        // A second instance leaves s_instance and the frame rate alone. The flag is how a derived
        // SuperOnAwake learns of the refusal, since this return ends only the base step.
        m_refused = true;
        return;
    }
    engine::Time::SetTargetFrameRate(60);
    s_instance = this;
    // Has to come before ApplicationScene loads the game scene, or this object would go away with
    // the old one.
    gameObject()->GetEngine().DontDestroyOnLoad(gameObject());
}

void QzApplication::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

void QzApplication::Native_Callback(const std::string& param) { QzUtils::Native_Callback(param); }

void QzApplication::OnMessage(std::string_view method, const std::string& argument) {
    // Messages for any other method name are dropped without a log line.
    if (method == NativeBridge::kCallbackMethod) Native_Callback(argument);
}

// Losing focus alone raises no event; background and foreground follow the pause state.
void QzApplication::OnApplicationFocus(bool) {}

void QzApplication::OnApplicationPause(bool paused) {
    if (paused) ApplicationDidEnterBackground();
    else ApplicationWillEnterForeground();
}

void QzApplication::ApplicationDidEnterBackground() {
    common::LogInfo("QzApplication: the game went to the background");
    onApplicationDidEnterBackground().Invoke();
}

void QzApplication::ApplicationWillEnterForeground() {
    common::LogInfo("QzApplication: the game came back to the foreground");
    onApplicationWillEnterForeground().Invoke();
}

// The current GameSceneName is passed as the default, so it stays when the field is absent.
void ApplicationScene::ReadFields(const engine::Fields& f) { GameSceneName = f.String("GameSceneName", GameSceneName); }

void ApplicationScene::SuperOnAwake() {
    QzApplication::SuperOnAwake();
    // Without this check a refused second instance would load the game scene again.
    if (m_refused) return;
    Initialize();
    if (!gameObject()->GetEngine().LoadScene(GameSceneName))
        common::LogError("ApplicationScene: the game scene " + GameSceneName + " could not be loaded");
}

void ApplicationScene::Initialize() {
    common::LogInfo("ApplicationScene: portrait, single touch, no screen sleep");
}

// Only logs the change with the local time; the events still come from OnApplicationPause.
void ApplicationScene::OnApplicationFocus(bool focused) {
    common::LogInfo(std::string(focused ? "ApplicationScene--------进入前台 " : "ApplicationScene--------进入后台 ") +
                    LocalNow());
}

}  // namespace platform
