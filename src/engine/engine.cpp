#include "engine/engine.hpp"

#include "common/log.hpp"
#include "engine/core/frame_stats.hpp"
#include "engine/core/headless_platform.hpp"
#include "engine/core/platform.hpp"
#include "engine/components/collider_2d.hpp"
#include "engine/input/input.hpp"
#include "engine/core/quit_signals.hpp"
#include "engine/physics/physics_world_2d.hpp"
#include "engine/preferences.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/frame_renderer.hpp"
#include "engine/render/software_canvas.hpp"
#include "engine/resources/resources.hpp"
#include "engine/routine/routine_scheduler.hpp"
#include "engine/scene/component_registry.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/template_builder.hpp"
#include "engine/services/audio_backend.hpp"
#include "engine/services/main_thread_queue.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"

#include <algorithm>
#include <unordered_set>

namespace engine {
namespace {
// Set by the constructor, so the engine built last is the current one.
Engine* g_current = nullptr;
}

// Aborts when there is no engine, so the reference is always usable; code that may run without an
// engine asks CurrentOrNull and checks for null.
Engine& Engine::Current() {
    if (!g_current) {
        common::LogError("no engine is running");
        std::abort();
    }
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

Engine::Engine(EngineConfig config) : m_config(std::move(config)) {
    g_current = this;
    Time::Reset();
    ComponentRegistry::RegisterEngineComponents();
    m_platform = CreatePlatform(m_config);
    if (!m_platform) {
        common::LogError("no window could be opened; running without one");
        m_platform = std::make_unique<HeadlessPlatform>();
        m_config.headless = true;
        m_windowFailed = true;
    }
    m_tweens = std::make_unique<TweenManager>();
    m_routines = std::make_unique<RoutineScheduler>();
    m_physics = std::make_unique<PhysicsWorld2D>();
    m_audio = CreateAudioBackend(m_config.headless);
    m_input = std::make_unique<engine::Input>();
    m_events = std::make_unique<engine::EventSystem>();
    m_renderer = std::make_unique<FrameRenderer>();
    m_renderEveryFrame = !m_config.headless;
    Time::SetStepped(m_config.headless || m_config.fixedStep);
}

Engine::~Engine() {
    // The scene goes first, while routines, tweens and Current() still work, since OnDestroy
    // callbacks may use them.
    Clear();
    m_routines->StopEverything();
    m_tweens->KillAll(false);
    if (g_current == this) g_current = nullptr;
}

// Tears the whole scene down at once instead of through the destroy queue, including objects
// marked to survive a scene load. The loop runs until no root is left, so a root that a callback
// creates is freed as well.
void Engine::Clear() {
    GameObject::HierarchyChanged();
    // Free scene objects children first so no callback sees a half-freed tree.
    while (!m_roots.empty()) {
        std::unique_ptr<GameObject> root = std::move(m_roots.back());
        // The root leaves the list before its callbacks run, so a Find made from one of them no
        // longer reaches it through m_roots.
        m_roots.pop_back();
        std::vector<Component*> all;
        root->GetComponentsInChildren<Component>(all, true);
        root->SetActiveSelfQuiet(root->ActiveSelf());
        root->RefreshActiveInHierarchy(false);
        for (Component* c : all) {
            if (!c->m_destroyed) {
                // Marked before OnDestroy, so a callback that queues its own component for
                // destruction is turned away by QueueDestroy.
                c->m_destroyed = true;
                if (c->m_awoken) c->OnDestroy();
            }
        }
        root.reset();
    }
    // These lists hold plain pointers to components that are now freed. The destroy queues are
    // dropped as well, because callbacks may have queued objects that died with their root.
    m_components.clear();
    m_unstarted.clear();
    m_updaters.clear();
    m_lateUpdaters.clear();
    m_justStarted.clear();
    m_resumed.clear();
    m_destroyObjects.clear();
    m_destroyComponents.clear();
}

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> o(new GameObject(*this, std::move(name)));
    // Ownership moves into the parent's list or m_roots below, so the plain pointer has to be
    // taken first.
    GameObject* raw = o.get();
    raw->m_parent = parent;
    (parent ? parent->m_children : m_roots).push_back(std::move(o));
    GameObject::HierarchyChanged();
    // Runs last because the active state depends on the parent, which must be linked by then.
    raw->RefreshActive();
    return raw;
}

// Frees a childless root immediately, without the queue and without OnDestroy calls from here. An
// object that is not a root, or that has children, is left alone.
void Engine::EraseEmptyRoot(GameObject* object) {
    GameObject::HierarchyChanged();
    auto it = std::find_if(m_roots.begin(), m_roots.end(), [object](const auto& p) { return p.get() == object; });
    if (it != m_roots.end() && (*it)->ChildCount() == 0) m_roots.erase(it);
}

GameObject* Engine::Instantiate(const std::shared_ptr<const Template>& tmpl, GameObject* parent) {
    return BuildTemplate(*this, tmpl, parent);
}

GameObject* Engine::Instantiate(std::string_view path, GameObject* parent) {
    auto tmpl = Resources::LoadTemplate(std::string(path));
    return tmpl ? BuildTemplate(*this, tmpl, parent) : nullptr;
}

// Position and rotation are applied after the build, so code that runs while the template is being
// built does not see them yet.
GameObject* Engine::Instantiate(std::string_view path, Vec3 position, float rotationZ, GameObject* parent) {
    GameObject* o = Instantiate(path, parent);
    if (o) {
        o->SetPosition(position);
        o->SetRotationZ(rotationZ);
    }
    return o;
}

// Builds again from the template the original came from; changes made to the original since then
// are not passed on.
GameObject* Engine::Instantiate(const GameObject* original, GameObject* parent) {
    if (!original || !original->Source()) {
        common::LogWarning("Instantiate: the object was not made from a definition and cannot be copied");
        return nullptr;
    }
    return BuildTemplate(*this, original->Source(), parent);
}

namespace {
// Depth first, parent before children. An inactive or destroyed object ends the search of its
// whole subtree, so nothing below it is returned.
GameObject* FindActiveByName(GameObject* o, std::string_view name) {
    if (!o->ActiveInHierarchy() || o->IsDestroyed()) return nullptr;
    if (o->Name() == name) return o;
    for (const auto& c : o->Children())
        if (GameObject* f = FindActiveByName(c.get(), name)) return f;
    return nullptr;
}
}  // namespace

// A path with a slash is matched from a root: "Canvas/Panel/Title" looks for a root "Canvas" and
// asks it for "Panel/Title". If that fails, the next root of the same name is tried, and there is
// no wider search. A plain name is compared with the roots first, where inactive ones count too,
// and then with active objects at any depth.
GameObject* Engine::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& root : m_roots) {
        if (root->Name() != first || root->IsDestroyed()) continue;
        if (slash == std::string_view::npos) return root.get();
        if (GameObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    if (slash != std::string_view::npos) return nullptr;
    for (const auto& root : m_roots)
        if (GameObject* found = FindActiveByName(root.get(), path)) return found;
    return nullptr;
}

namespace {
// Prunes inactive and destroyed subtrees just as FindActiveByName does.
GameObject* FindTagIn(GameObject* o, std::string_view tag) {
    if (!o->ActiveInHierarchy() || o->IsDestroyed()) return nullptr;
    if (o->CompareTag(tag)) return o;
    for (const auto& c : o->Children())
        if (GameObject* f = FindTagIn(c.get(), tag)) return f;
    return nullptr;
}
}  // namespace

// With several matches the first in root order wins, and within a root the first in depth-first
// order.
GameObject* Engine::FindWithTag(std::string_view tag) const {
    for (const auto& root : m_roots)
        if (GameObject* f = FindTagIn(root.get(), tag)) return f;
    return nullptr;
}

// True means that the object was found, not that a component reacted to the message.
bool Engine::SendMessageTo(std::string_view objectName, std::string_view method, const std::string& argument) {
    GameObject* target = Find(objectName);
    if (!target) {
        common::LogWarning("message " + std::string(method) + " for a missing object \"" + std::string(objectName) + "\"");
        return false;
    }
    // Walks by index and asks for the size each time, because OnMessage may add components and so
    // move the list's storage.
    for (std::size_t i = 0; i < target->Components().size(); ++i) {
        Component* c = target->Components()[i].get();
        if (!c->m_destroyed) c->OnMessage(method, argument);
    }
    return true;
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // LoadSceneNow looks at the flag on roots only, so a child must become a root or it would go
    // down with its parent.
    if (object->Parent()) object->SetParent(nullptr, true);
    object->m_dontDestroyOnLoad = true;
}

// True means the scene file exists and the load is done or waiting; false leaves the current scene
// as it is.
bool Engine::LoadScene(const std::string& name) {
    if (common::Paths::FindAsset("Scenes/" + name + ".json").empty()) {
        common::LogError("no scene \"" + name + "\" (assets/Scenes/" + name + ".json)");
        return false;
    }
    // Before the first frame a scene loads at once, except from inside the
    // wake-up of another scene (a boot scene that loads the game scene): that
    // load waits until the current scene is fully built, so no object of the
    // old scene is destroyed while it is still being woken.
    if (!m_started && !m_buildingScene) {
        LoadSceneNow(name);
        return true;
    }
    // There is one slot, so a later request replaces an earlier one that is still waiting.
    m_pendingScene = name;
    return true;
}

// Replaces the scene: the old roots are torn down completely before the new template is built, so
// their OnDestroy calls come before any wake-up in the new scene.
void Engine::LoadSceneNow(const std::string& name) {
    FrameNote("scene-load");
    for (const auto& root : m_roots)
        if (!root->m_dontDestroyOnLoad) QueueDestroy(root.get());
    FlushDestroyed();
    auto scene = Resources::LoadTemplate("Scenes/" + name);
    m_sceneName = name;
    // While this is set, LoadScene stores its request instead of starting a second load inside
    // this build.
    m_buildingScene = true;
    if (scene) BuildScene(*this, scene);
    m_buildingScene = false;
    common::LogInfo("scene \"" + name + "\" loaded");
    // Before the first frame no Step will pick up a waiting scene, so it is loaded here. Once
    // frames run, it stays pending until the end of the next Step.
    if (!m_started && !m_pendingScene.empty()) {
        const std::string next = std::move(m_pendingScene);
        // A moved-from string may keep any content. Without the clear, the nested call could find
        // the same name again and recurse.
        m_pendingScene.clear();
        LoadSceneNow(next);
    }
}

// The growing m_order is the creation order by which the step lists are sorted. Raising the
// activation version makes the next RunStartsAndUpdates scan m_unstarted again.
void Engine::RegisterComponent(Component* component) {
    component->m_order = ++m_componentOrder;
    m_components.push_back(component);
    m_unstarted.push_back(component);
    ++GameObject::s_activationVersion;
}

void Engine::QueueDestroy(GameObject* object) {
    if (!object || object->m_destroyed) return;
    // Mark the subtree at once: it is gone for lookups from now on.
    GameObject::HierarchyChanged();
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->m_destroyed = true;
        for (const auto& c : o->Children()) stack.push_back(c.get());
    }
    // Only the top object is queued, as its children are freed with it. A child queued earlier
    // stays in the queue too, and FlushDestroyed copes with the overlap.
    m_destroyObjects.push_back(object);
}

// Marks the component at once but leaves OnDisable, OnDestroy and the freeing to FlushDestroyed,
// so a component may safely queue itself from its own callback.
void Engine::QueueDestroy(Component* component) {
    if (!component || component->m_destroyed) return;
    // Its object's teardown (queued already) takes the component with it.
    if (component->gameObject() && component->gameObject()->IsDestroyed()) return;
    component->m_destroyed = true;
    m_destroyComponents.push_back(component);
    GameObject::HierarchyChanged();
}

// Works in rounds, because OnDisable and OnDestroy may queue more. In each round callbacks run
// first, then the lists drop their pointers, and memory is freed last.
void Engine::FlushDestroyed() {
    if (!m_destroyObjects.empty() || !m_destroyComponents.empty()) GameObject::HierarchyChanged();
    while (!m_destroyObjects.empty() || !m_destroyComponents.empty()) {
        // A batch leaves the component list and its sibling lists in one pass
        // each, and is freed only after those passes: tearing down a board of
        // any size, at once or object by object, stays linear.
        std::unordered_set<const Component*> gone;
        std::vector<std::unique_ptr<Component>> freedComponents;
        std::vector<std::unique_ptr<GameObject>> freedObjects;

        // The queue is taken into a local, so what callbacks add lands in the member for the next
        // round and does not disturb this loop.
        auto components = std::move(m_destroyComponents);
        m_destroyComponents.clear();
        for (Component* c : components) {
            GameObject* o = c->gameObject();
            if (c->m_enableCalled) {
                c->m_enableCalled = false;
                c->OnDisable();
            }
            c->StopAllRoutines();
            // A component that was never woken gets no OnDestroy, which keeps the two calls
            // paired.
            if (c->m_awoken) c->OnDestroy();
            gone.insert(c);
            if (static_cast<Component*>(o->m_rect) == c) {
                // m_rect is a second, plain pointer to this component and would dangle once it is
                // freed.
                o->m_rect = nullptr;
                RectTransform::LayoutChanged();
            }
            auto& list = o->m_components;
            auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it != list.end()) {
                // Ownership is parked here, so the pointer stays valid until the step lists have
                // been purged.
                freedComponents.push_back(std::move(*it));
                list.erase(it);
            }
        }

        auto objects = std::move(m_destroyObjects);
        m_destroyObjects.clear();
        std::unordered_set<const GameObject*> leaving;
        std::vector<std::vector<std::unique_ptr<GameObject>>*> siblingLists;
        std::unordered_set<const void*> listed;
        for (GameObject* o : objects) {
            std::vector<Component*> all;
            o->GetComponentsInChildren<Component>(all, true);
            // Disable callbacks first (children before parents), then OnDestroy.
            o->m_activeInHierarchy = true;
            o->RefreshActiveInHierarchy(false);
            for (Component* c : all) {
                // A child destroyed earlier in this batch is still in its
                // parent's list until the end: its components are done.
                if (!gone.insert(c).second) continue;
                if (c->m_awoken) c->OnDestroy();
                // QueueDestroy marked the objects but not their components;
                // DropDestroyedFromStepLists relies on this mark.
                c->m_destroyed = true;
            }
            m_needsCompact = true;
            leaving.insert(o);
            auto& siblings = o->SiblingList();
            // Each sibling list is noted once, however many of its children leave. A list inside a
            // parent that is leaving too stays valid, since moving the owning pointer does not
            // move the object.
            if (listed.insert(&siblings).second) siblingLists.push_back(&siblings);
        }

        if (!gone.empty()) {
            // Slots are set to null instead of erased, so readers of m_components must expect
            // null.
            for (Component*& c : m_components)
                if (c && gone.count(c)) c = nullptr;
            DropDestroyedFromStepLists();
        }
        for (auto* siblings : siblingLists) {
            // Compacts in place and keeps the order. With A, B, C, D and B leaving, B moves to
            // freedObjects, C goes to slot 1, D to slot 2, and the list shrinks to 3.
            std::size_t kept = 0;
            for (auto& child : *siblings) {
                if (leaving.count(child.get())) freedObjects.push_back(std::move(child));
                else (*siblings)[kept++] = std::move(child);
            }
            siblings->resize(kept);
        }
        // Freed only now, when no sibling list, component list or step list points at them any
        // more.
        freedObjects.clear();
        freedComponents.clear();
    }
    if (m_needsCompact) CompactComponents();
}

void Engine::CompactComponents() {
    m_components.erase(std::remove(m_components.begin(), m_components.end(), nullptr), m_components.end());
    m_needsCompact = false;
}

void Engine::DropDestroyedFromStepLists() {
    // Every component about to be freed is marked destroyed by now.
    const auto dead = [](const Component* c) { return c->m_destroyed; };
    for (auto* list : {&m_unstarted, &m_updaters, &m_lateUpdaters, &m_resumed})
        list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
}

// The component joins m_updaters in the next RunStartsAndUpdates, not here, so a running update
// loop keeps its indices. The caller must make sure it is not listed already, as neither this
// method nor MergeInto drops duplicates.
void Engine::ResumeUpdates(Component* component) {
    component->m_inUpdaters = true;
    m_resumed.push_back(component);
}

// Adds the components of `added` (in creation order) whose `flag` is `joins`
// to a step list, keeping the list in creation order.
void Engine::MergeInto(std::vector<Component*>& list, const std::vector<Component*>& added, bool Component::*flag,
                       bool joins) {
    // The swap at the end leaves the old list's storage in the scratch vector, so later merges can
    // reuse it.
    std::vector<Component*>& merged = m_mergeScratch;
    merged.clear();
    // Both inputs must already be sorted by m_order. With 1, 4, 7 in the list and 3, 9 added, it
    // takes 1, 3, then 4, 7, 9; whatever is left of the list follows the loop.
    std::size_t i = 0;
    for (Component* c : added) {
        if (c->*flag != joins) continue;
        while (i < list.size() && list[i]->m_order < c->m_order) merged.push_back(list[i++]);
        merged.push_back(c);
    }
    merged.insert(merged.end(), list.begin() + static_cast<std::ptrdiff_t>(i), list.end());
    list.swap(merged);
}

void Engine::RunStartsAndUpdates() {
    // Components made during this pass start and update from the next frame.
    const std::uint64_t version = GameObject::ActivationVersion();
    // An unchanged version means nothing was registered or activated since the last scan, so
    // waiting components need not be checked again.
    if (version != m_startScanVersion) {
        // Taken before the pass: what a Start enables is looked at next frame.
        m_startScanVersion = version;
        m_justStarted.clear();
        // The count is fixed up front, so components registered by a Start wait for the next
        // frame; the second bound covers a list that got shorter.
        const std::size_t count = m_unstarted.size();
        for (std::size_t i = 0; i < count && i < m_unstarted.size(); ++i) {
            Component* c = m_unstarted[i];
            // Inactive components stay in m_unstarted and get their Start in a pass after they
            // become active.
            if (c->m_started || !c->IsActiveAndEnabled()) continue;
            c->m_started = true;
            m_justStarted.push_back(c);
            c->Start();
        }
        if (!m_justStarted.empty()) {
            std::erase_if(m_unstarted, [](const Component* c) { return c->m_started; });
            // m_justStarted follows m_unstarted and is therefore in creation order already, as
            // MergeInto needs. Components merged here get their first Update in this same frame.
            for (Component* c : m_justStarted) c->m_inUpdaters = !c->m_noUpdate && !c->m_updatePaused;
            MergeInto(m_updaters, m_justStarted, &Component::m_inUpdaters, true);
            MergeInto(m_lateUpdaters, m_justStarted, &Component::m_noLateUpdate, false);
            m_justStarted.clear();
        }
    }
    if (!m_resumed.empty()) {
        // Components resume in any order, so this list has to be sorted before the merge.
        std::sort(m_resumed.begin(), m_resumed.end(),
                  [](const Component* a, const Component* b) { return a->m_order < b->m_order; });
        MergeInto(m_updaters, m_resumed, &Component::m_inUpdaters, true);
        m_resumed.clear();
    }
    bool leaving = false;
    for (std::size_t i = 0; i < m_updaters.size(); ++i) {
        Component* c = m_updaters[i];
        if (c->m_updatePaused) {
            leaving = true;
            continue;
        }
        if (c->m_noUpdate || !c->IsActiveAndEnabled()) continue;
        c->Update();
        // Update itself may set either flag, so they are read again after the call. Removal waits
        // until the loop is over, because erasing inside it would shift the indices and skip a
        // component.
        leaving |= c->m_noUpdate || c->m_updatePaused;
    }
    if (leaving)
        std::erase_if(m_updaters, [](Component* c) {
            if (!c->m_noUpdate && !c->m_updatePaused) return false;
            // Cleared so that the flag matches the list; a paused component comes back through
            // ResumeUpdates.
            c->m_inUpdaters = false;
            return true;
        });
}

// Pausing affects Update alone: m_updatePaused is not looked at here, so a paused component still
// gets LateUpdate.
void Engine::RunLateUpdates() {
    bool lacking = false;
    for (std::size_t i = 0; i < m_lateUpdaters.size(); ++i) {
        Component* c = m_lateUpdaters[i];
        if (c->m_noLateUpdate || !c->IsActiveAndEnabled()) continue;
        c->LateUpdate();
        lacking |= c->m_noLateUpdate;
    }
    if (lacking) std::erase_if(m_lateUpdaters, [](const Component* c) { return c->m_noLateUpdate; });
}

void Engine::DispatchTriggers() {
    Collider2D::SyncAll(*this);
    const auto& events = m_physics->CheckTriggers();
    // Copy: a callback may add or remove colliders.
    const std::vector<TriggerEvent> copy(events.begin(), events.end());
    for (const TriggerEvent& e : copy) {
        auto* a = static_cast<Collider2D*>(e.triggerUser);
        auto* b = static_cast<Collider2D*>(e.otherUser);
        if (!a || !b || !Collider2D::IsLive(a) || !Collider2D::IsLive(b)) continue;
        const bool enter = e.phase == TriggerPhase::Enter;
        Collider2D::Notify(a, b, enter);
        if (Collider2D::IsLive(a) && Collider2D::IsLive(b)) Collider2D::Notify(b, a, enter);
    }
}

#ifdef __EMSCRIPTEN__
// A page can be closed between two frames, with no quit to save at: what a
// frame stored is written in that frame.
constexpr bool kDeferBusySaves = false;
#else
constexpr bool kDeferBusySaves = true;
#endif

void Engine::Step(float realDelta) {
    if (m_stats) m_stats->Mark();
    const double frameCpuStart = FrameStats::ThreadCpuSeconds();
    const Preferences::FrameSaves frameSaves;
    const auto phase = [this](FramePhase p) {
        if (m_stats) m_stats->EndPhase(p);
    };
    m_started = true;
    const float dt = m_config.headless || m_config.fixedStep ? Time::kFixedStep : realDelta;
    Time::BeginFrame(dt);
    MainThreadQueue::Default().RunOne();

    if (!m_platform->PollEvents(*m_input) || QuitSignalled()) m_quit = true;
    for (AppEvent event : m_platform->TakeAppEvents()) HandleAppEvent(event);
    if (m_frameStart) m_frameStart(Time::FrameCount(), *m_input);
    m_input->BeginFrame();
    m_renderer->FitCanvases(ScreenWidth(), ScreenHeight());
    m_events->Process(*this, *m_input);
    phase(FramePhase::Input);

    RunStartsAndUpdates();
    m_routines->ResumeAfterUpdate(Time::DeltaTime(), Time::UnscaledDeltaTime());
    m_tweens->Update(Time::DeltaTime(), Time::UnscaledDeltaTime());
    RunLateUpdates();
    DispatchTriggers();
    phase(FramePhase::Update);

    m_renderedThisFrame = false;
    if (m_renderEveryFrame || m_renderRequested) RenderFrame();
    m_renderRequested = false;
    WriteCaptures();
    phase(FramePhase::Render);
    m_routines->ResumeEndOfFrame();
    phase(FramePhase::Update);
    if (m_renderedThisFrame) m_platform->Present();
    if (m_stats) {
        const std::int64_t redrawn = m_platform->PixelsRedrawn();
        m_stats->AddRedrawn(redrawn < 0 || m_renderedThisFrame ? redrawn : 0);
    }
    phase(FramePhase::Present);
    m_audio->Update(Time::UnscaledDeltaTime());
    phase(FramePhase::Audio);

    FlushDestroyed();
    if (!m_pendingScene.empty()) {
        const std::string name = std::move(m_pendingScene);
        m_pendingScene.clear();
        LoadSceneNow(name);
    }
    // What was stored this frame reaches the disk now (or, in a window, a
    // few frames on if this one was already heavy), not only when a caller
    // remembers to save: a quit later loses nothing.
    Preferences::SaveAtFrameEnd(kDeferBusySaves && !m_config.headless,
                                (FrameStats::ThreadCpuSeconds() - frameCpuStart) * 1e3);
    phase(FramePhase::End);
}

// Only queues the event; its effects come when a Step takes the platform's events.
void Engine::RaiseAppEvent(AppEvent event) { m_platform->PushAppEvent(event); }

void Engine::HandleAppEvent(AppEvent event) {
    // Away means unfocused or minimized. Losing focus and then being minimized pauses the audio
    // once, and restoring the window does not resume it until focus is back as well.
    const bool wasAway = !m_focused || m_paused;
    switch (event) {
        case AppEvent::FocusGained: m_focused = true; break;
        case AppEvent::FocusLost: m_focused = false; break;
        case AppEvent::Minimized: m_paused = true; break;
        case AppEvent::Restored: m_paused = false; break;
    }
    const bool away = !m_focused || m_paused;
    if (away && !wasAway) {
        Preferences::SaveIfDirty();
        m_audio->PauseAll();
    } else if (!away && wasAway) {
        m_audio->ResumeAll();
    }
    const bool focusEvent = event == AppEvent::FocusGained || event == AppEvent::FocusLost;
    // Copy: a handler may add or remove components.
    const std::vector<Component*> components = m_components;
    for (Component* c : components) {
        // Slots may be null after a flush. Inactive components are told too, as long as they have
        // been woken.
        if (!c || c->m_destroyed || !c->m_awoken) continue;
        if (focusEvent) c->OnApplicationFocus(m_focused);
        else c->OnApplicationPause(m_paused);
    }
}

void Engine::RenderFrame() {
    if (const Camera* cam = Camera::Main()) m_platform->SetBarColour(cam->LetterboxColor());
    m_renderer->Render(*this, m_platform->Backend());
    m_renderedThisFrame = true;
}

const SoftwareCanvas* Engine::LastFrame() const { return m_platform->Canvas(); }

// Writes what the canvas holds now and draws nothing; CaptureFrame is the way to request a fresh
// frame.
bool Engine::SaveScreenshot(const std::string& path) {
    const SoftwareCanvas* canvas = m_platform->Canvas();
    if (!canvas) {
        common::LogError("screenshots are taken in headless runs only");
        return false;
    }
    return canvas->SavePng(path);
}

void Engine::CaptureFrame(std::string path) {
    m_captures.push_back(std::move(path));
    m_renderRequested = true;
}

void Engine::WriteCaptures() {
    if (m_captures.empty()) return;
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    // The pixels are read once and shared by all waiting paths, so a failed read counts as one
    // failure for each path.
    const bool read = m_platform->ReadPixels(pixels, w, h);
    for (const std::string& path : m_captures) {
        if (read && WritePng(path, w, h, pixels)) {
            common::LogInfo("screenshot of frame " + std::to_string(Time::FrameCount()) + " written to " + path);
        } else {
            common::LogError("cannot take the screenshot " + path);
            ++m_captureFailures;
        }
    }
    // Failed captures are dropped too and are not tried again.
    m_captures.clear();
}

int Engine::ScreenWidth() const { return m_platform->Width(); }
int Engine::ScreenHeight() const { return m_platform->Height(); }

#ifdef __EMSCRIPTEN__
int RunPageLoop(Engine& engine, std::int64_t maxFrames);
#endif

int Engine::RunWindowed(std::int64_t maxFrames) {
#ifdef __EMSCRIPTEN__
    return RunPageLoop(*this, maxFrames);
#endif
    double last = m_platform->Now();
    double deadline = last;
    for (std::int64_t frame = 0; !m_quit && (maxFrames < 0 || frame < maxFrames); ++frame) {
        const double frameStart = m_platform->Now();
        float dt = static_cast<float>(frameStart - last);
        last = frameStart;
        // A stall (a dragged window, a debugger) must not become one huge step.
        dt = std::clamp(dt, 0.0f, 0.1f);
        Step(dt);
        const int fps = Time::TargetFrameRate();
        if (fps <= 0) continue;
        // Each frame's deadline is the last one plus exactly one period, so
        // the rate does not drift with the wake-up latency of the sleep; a
        // frame that ran more than a period late starts the count afresh.
        deadline += 1.0 / fps;
        const double now = m_platform->Now();
        if (deadline < now - 1.0 / fps) deadline = now;
        else if (deadline > now) m_platform->SleepSeconds(deadline - now);
    }
    return 0;
}

// Repeated calls keep the figures gathered so far and only make these stats current again.
void Engine::EnableFrameStats() {
    if (!m_stats) m_stats = std::make_unique<FrameStats>();
    m_stats->MakeCurrent();
}

bool Engine::WriteFrameStats(const std::string& path) {
    // Without an earlier EnableFrameStats the file is still written, but no Step has been measured
    // for it.
    if (!m_stats) EnableFrameStats();
    m_stats->Mark();
    return m_stats->WriteFile(path, m_platform->RendererName());
}

// Shorthand for the running engine, so it aborts if there is none; a path that cannot be loaded
// gives null.
GameObject* Instantiate(std::string_view path, GameObject* parent) {
    return Engine::Current().Instantiate(path, parent);
}

GameObject* Instantiate(const std::shared_ptr<const Template>& tmpl, GameObject* parent) {
    return Engine::Current().Instantiate(tmpl, parent);
}

}  // namespace engine
