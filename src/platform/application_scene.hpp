// The first scene's application component. QzApplication sits on the native
// library's scene object: it names the object (the name the game manager
// and the native bridge look it up by), makes sure it is the only one, asks
// for 60 frames per second and keeps its object across scene loads.
// ApplicationScene adds the screen settings and loads the game scene.
//
// A desktop window has no orientation, rotation lock, multi-touch or screen
// sleep to switch: the window is portrait by its size and the mouse is the
// one touch, so Initialize only records what a phone build would set.
#pragma once

#include <string>

#include "common/event.hpp"
#include "engine/scene/component.hpp"

namespace platform {

class QzApplication : public engine::Component {
public:
    static QzApplication* AppInstance() { return s_instance; }
    // The fixed name of the native library's object (a deployment setting).
    static void SetLibraryObjectName(std::string name) { LibraryObjectName() = std::move(name); }
    static std::string& LibraryObjectName();

    static common::Event<>& onApplicationDidEnterBackground();
    static common::Event<>& onApplicationWillEnterForeground();

    ~QzApplication() override;

    void Awake() override;
    void Start() override { SuperOnStart(); }
    void LateUpdate() override { SuperLateUpdate(); }
    void OnDestroy() override;

    // The native library's message entry (passed on to QzUtils unchanged).
    void Native_Callback(const std::string& param);
    // Messages sent to the library's object by name; "Native_Callback" is
    // the only one it takes.
    void OnMessage(std::string_view method, const std::string& argument) override;

    // Focus changes from the window (ApplicationScene logs them).
    void OnApplicationFocus(bool focused) override;
    // Going to the background and back: raises the matching static event.
    void OnApplicationPause(bool paused) override;
    bool Refused() const { return m_refused; }

protected:
    // Checks it is alone, sets 60 fps and keeps its object alive.
    virtual void SuperOnAwake();
    // The first frame: calls OnApplicationStart.
    virtual void SuperOnStart() { OnApplicationStart(); }
    // After each frame's updates (nothing here).
    virtual void SuperLateUpdate() {}
    // Raises onApplicationDidEnterBackground when anyone listens.
    virtual void ApplicationDidEnterBackground();
    // Raises onApplicationWillEnterForeground when anyone listens.
    virtual void ApplicationWillEnterForeground();
    // The game's own start hook (nothing here).
    virtual void OnApplicationStart() {}

    bool m_refused = false;

private:
    static inline QzApplication* s_instance = nullptr;
};

class ApplicationScene : public QzApplication {
public:
    std::string GameSceneName = "BubbleGame";

    void ReadFields(const engine::Fields& fields) override;
    void OnApplicationFocus(bool focused) override;
    void Initialize();

protected:
    void SuperOnAwake() override;
};

}  // namespace platform
