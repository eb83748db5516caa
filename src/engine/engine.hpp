// The engine: owns the scene tree and every subsystem, and runs the frame.
//
// Frame order (one Step):
//   clock -> one main-thread task -> input and the UI event system ->
//   Start of new components, then Update of every active component in
//   creation order -> routines resumed after a frame wait -> tweens ->
//   LateUpdate -> trigger contacts -> render -> end-of-frame routines ->
//   present -> destruction and scene loads queued during the frame.
//
// Headless (EngineConfig::headless) picks the null window, the null audio
// device and the software renderer once at start-up; game code never asks.
// Headless frames step a fixed 1/60 s and only render when a frame is asked
// for (a screenshot), so logic runs thousands of frames per second.
#pragma once

#include "common/paths.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/game_object.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TweenManager;
class RoutineScheduler;
class PhysicsWorld2D;
class AudioBackend;
class Input;
class Platform;
class FrameRenderer;
class EventSystem;
class Template;
class SoftwareCanvas;
class Collider2D;
class FrameStats;

struct EngineConfig {
    bool headless = false;
    // "software", "accelerated" or "" (accelerated when available).
    std::string renderer;
    // Windowed frames step exactly 1/60 s as headless ones do (benchmarks:
    // a touch script then plays the same game in a window on every run).
    bool fixedStep = false;
    // The window's size at start; 0 (the default): the largest window of
    // the game's 9:16 shape that fits the display.
    int windowWidth = 0;
    int windowHeight = 0;
    std::string title = "Vexel Bubbles";
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine game code runs in (there is one per process, or per test).
    static Engine& Current();
    static Engine* CurrentOrNull();

    const EngineConfig& Config() const { return m_config; }
    bool IsHeadless() const { return m_config.headless; }

    // --- objects
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Builds the template's object tree under parent (null: scene root),
    // reads every component's fields, then wakes the tree if it is active.
    GameObject* Instantiate(const std::shared_ptr<const Template>& tmpl, GameObject* parent = nullptr);
    // By resource path ("Prefabs/UI/HUD/TopBar"); null and a warning if missing.
    GameObject* Instantiate(std::string_view path, GameObject* parent = nullptr);
    // At a world position and z rotation.
    GameObject* Instantiate(std::string_view path, Vec3 position, float rotationZ,
                            GameObject* parent = nullptr);
    // A fresh copy of the definition `original` was made from (its current
    // state is not copied); null when it was not made from a definition.
    GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);

    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return m_roots; }
    // "Root/a/b": a path from the scene roots. A plain name ("VexelNative")
    // finds a root of that name, else the first active object of that name
    // anywhere (depth first). Null when missing.
    GameObject* Find(std::string_view path) const;
    // First object (depth first, active ones only) with the tag.
    GameObject* FindWithTag(std::string_view tag) const;
    template <typename T>
    T* FindComponent(bool includeInactive = false) const;

    // Delivers a message to every component of the root object with that
    // name; false (and a warning) when there is no such object.
    bool SendMessageTo(std::string_view objectName, std::string_view method, const std::string& argument);

    // Kept across scene loads (moved to the root first).
    void DontDestroyOnLoad(GameObject* object);
    // Replaces the scene at the end of this frame (at once before the first
    // frame). False when assets/Scenes/NAME.json is missing.
    bool LoadScene(const std::string& name);
    const std::string& SceneName() const { return m_sceneName; }

    // --- the frame
    // One frame of `realDelta` seconds (headless: always 1/60).
    void Step(float realDelta);
    // Renders this frame's image now (the loop does it when asked).
    void RenderFrame();
    // Asks the loop to render the coming frames (windowed: always).
    void SetRenderEveryFrame(bool on) { m_renderEveryFrame = on; }
    // Asks the loop to render the coming frame (headless screenshots).
    void RequestRender() { m_renderRequested = true; }
    // Called at the start of each frame with its number, before the input
    // takes its events (the headless touch script, screenshots of frames).
    void SetFrameStart(std::function<void(std::int64_t, engine::Input&)> hook) { m_frameStart = std::move(hook); }
    // Renders this frame and writes it as a PNG once drawn (headless or in a
    // window). Failures are logged and counted.
    void CaptureFrame(std::string path);
    int CaptureFailures() const { return m_captureFailures; }
    // A window was asked for but could not be opened.
    bool WindowFailed() const { return m_windowFailed; }
    // The last software-rendered frame as ARGB pixels (headless).
    const SoftwareCanvas* LastFrame() const;
    // Writes the last rendered frame as a PNG; false with an error line.
    bool SaveScreenshot(const std::string& path);

    // A focus or minimise change, as the window reports them (tests of
    // headless runs raise them here); handled at the start of the next frame.
    void RaiseAppEvent(AppEvent event);
    bool Focused() const { return m_focused; }
    bool Paused() const { return m_paused; }

    // Windowed: runs until the window closes, Quit, or `maxFrames` frames
    // (when not negative). Frames are paced to Time::TargetFrameRate by
    // sleeping to each frame's deadline. Returns the exit status.
    int RunWindowed(std::int64_t maxFrames = -1);

    // Measures every frame's CPU and wall time from now on (`--stats`).
    void EnableFrameStats();
    // Writes what was measured (see FrameStats); false with an error line.
    bool WriteFrameStats(const std::string& path);
    void Quit() { m_quit = true; }
    bool QuitRequested() const { return m_quit; }

    // Screen size in pixels (headless: 1080 x 1920).
    int ScreenWidth() const;
    int ScreenHeight() const;

    // --- subsystems
    TweenManager& Tweens() { return *m_tweens; }
    RoutineScheduler& Routines() { return *m_routines; }
    PhysicsWorld2D& Physics() { return *m_physics; }
    AudioBackend& Audio() { return *m_audio; }
    engine::Input& Input() { return *m_input; }
    engine::EventSystem& EventSystem() { return *m_events; }
    Platform& GetPlatform() { return *m_platform; }
    FrameRenderer& Renderer() { return *m_renderer; }

    // Internal bookkeeping called by GameObject and Component.
    void RegisterComponent(Component* component);
    // A paused component's Update runs again from the next update pass.
    void ResumeUpdates(Component* component);
    void QueueDestroy(GameObject* object);
    void QueueDestroy(Component* component);
    // Frees an inactive root without children at once.
    void EraseEmptyRoot(GameObject* object);
    std::vector<std::unique_ptr<GameObject>>& MutableRoots() { return m_roots; }
    std::uint64_t NextSerial() { return ++m_serial; }
    // Frees every object at once (shutdown, tests).
    void Clear();

private:
    void RunStartsAndUpdates();
    void RunLateUpdates();
    void DispatchTriggers();
    void FlushDestroyed();
    void FinishSceneLoad();
    void LoadSceneNow(const std::string& name);
    void CompactComponents();
    void DropDestroyedFromStepLists();
    void MergeInto(std::vector<Component*>& list, const std::vector<Component*>& added, bool Component::*flag,
                   bool joins);
    void WriteCaptures();
    void HandleAppEvent(AppEvent event);

    EngineConfig m_config;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<TweenManager> m_tweens;
    std::unique_ptr<RoutineScheduler> m_routines;
    std::unique_ptr<PhysicsWorld2D> m_physics;
    std::unique_ptr<AudioBackend> m_audio;
    std::unique_ptr<engine::Input> m_input;
    std::unique_ptr<engine::EventSystem> m_events;
    std::unique_ptr<FrameRenderer> m_renderer;
    std::unique_ptr<FrameStats> m_stats;

    std::vector<std::unique_ptr<GameObject>> m_roots;
    std::vector<Component*> m_components;  // creation order; null once destroyed
    // The frame's step lists, each in creation order: components not started
    // yet, and started ones whose class may have an Update / a LateUpdate of
    // its own (a component leaves once its empty base step has run). Only
    // these are walked each frame, not every component of the scene.
    std::vector<Component*> m_unstarted;
    std::vector<Component*> m_updaters;
    std::vector<Component*> m_lateUpdaters;
    std::vector<Component*> m_justStarted;
    std::vector<Component*> m_resumed;  // to rejoin m_updaters at the next update pass
    std::vector<Component*> m_mergeScratch;
    // GameObject::ActivationVersion() when the unstarted were last looked at:
    // while nothing was added, enabled or activated since, none can start.
    std::uint64_t m_startScanVersion = 0;
    std::uint64_t m_componentOrder = 0;
    std::vector<GameObject*> m_destroyObjects;
    std::vector<Component*> m_destroyComponents;
    std::uint64_t m_serial = 0;
    std::string m_sceneName;
    std::string m_pendingScene;
    bool m_started = false;
    bool m_buildingScene = false;  // a scene's objects are waking up
    bool m_renderEveryFrame = false;
    bool m_renderedThisFrame = false;
    bool m_renderRequested = false;
    bool m_windowFailed = false;
    std::function<void(std::int64_t, engine::Input&)> m_frameStart;
    std::vector<std::string> m_captures;
    int m_captureFailures = 0;
    bool m_quit = false;
    bool m_focused = true;
    bool m_paused = false;
    bool m_needsCompact = false;
};

template <typename T>
T* Engine::FindComponent(bool includeInactive) const {
    for (const auto& root : m_roots)
        if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

// Shorthands for game code.
inline Engine& CurrentEngine() { return Engine::Current(); }
GameObject* Instantiate(std::string_view path, GameObject* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<const Template>& tmpl, GameObject* parent = nullptr);

}  // namespace engine
