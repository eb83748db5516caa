// The base of every scene component. A component lives on one GameObject and
// gets the lifecycle hooks below from the frame loop:
//
//   ReadFields  once, right after creation from a template or scene file
//   Awake       once, the first time its object is active (after ReadFields)
//   OnEnable    each time it becomes active and enabled
//   Start       once, before its first Update
//   Update      every frame (in creation order), then routines and tweens run
//   LateUpdate  every frame after the tweens
//   OnDisable   each time it stops being active and enabled
//   OnDestroy   once, at the end of the frame it was destroyed in
//
// Routines started with StartRoutine belong to the component: they stop when
// it is destroyed or its object is deactivated, never touching a dead object.
#pragma once

#include "engine/routine/routine.hpp"
#include "engine/routine/routine_scheduler.hpp"
#include "engine/tween/tween.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Fields;
class Collider2D;
class Gui;

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return m_owner; }
    // The name it was registered under ("SpriteRenderer"), or "" for a
    // component that was only ever added from C++.
    const std::string& TypeName() const { return m_typeName; }

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <typename T>
    T* GetComponent() const;

    // Reads this component's settings from its template or scene entry;
    // unset fields keep the defaults the constructor gave.
    virtual void ReadFields(const Fields& fields) { (void)fields; }
    // Set-up that needs the fields and the other components of the object.
    virtual void Awake() {}
    // Becoming active: subscribe, show.
    virtual void OnEnable() {}
    // Set-up that needs every object of the scene to be awake.
    virtual void Start() {}
    // The per-frame step. Most components have none: the first call to this
    // one marks the component, and the engine stops calling it (an override
    // must not call it either).
    virtual void Update() { m_noUpdate = true; }
    // After tweens and routines: follow what moved this frame (the same
    // holds as for Update).
    virtual void LateUpdate() { m_noLateUpdate = true; }
    // A component whose Update has nothing to do for a while (a bubble at
    // rest) leaves the frame's update walk until it resumes: it costs
    // nothing per frame meanwhile. Resumed during a frame, its Update runs
    // from the next frame on, in creation order as before.
    void PauseUpdate() { m_updatePaused = true; }
    void ResumeUpdate();
    // Going inactive: unsubscribe, hide.
    virtual void OnDisable() {}
    // Last call before the component is freed.
    virtual void OnDestroy() {}
    // A trigger of this object started touching `other` (or the reverse).
    virtual void OnTriggerEnter2D(Collider2D* other) { (void)other; }
    virtual void OnTriggerExit2D(Collider2D* other) { (void)other; }
    // A text message sent to the object by name (the platform's messages to
    // a named scene object arrive here): `method` names what to do.
    virtual void OnMessage(std::string_view method, const std::string& argument) {
        (void)method;
        (void)argument;
    }
    // The window gained (true) or lost (false) the input focus.
    virtual void OnApplicationFocus(bool focus) { (void)focus; }
    // The game went to the background (minimised: true) or came back (false).
    virtual void OnApplicationPause(bool pause) { (void)pause; }
    // Immediate-mode drawing over everything (debug overlays).
    virtual void OnGui(Gui& gui) { (void)gui; }

    // Runs the routine up to its first wait; it then resumes with the frame.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    // A timed call that dies with the component.
    Tween Invoke(float delay, std::function<void()> callback);

    LifetimeToken Token() const { return m_life; }

    // What the frame's walk over the UI looks for, set by those classes
    // themselves: a byte to test instead of a dynamic_cast per component.
    enum class UiRole : std::uint8_t { None, Graphic, Canvas, CanvasGroup, Mask, TextOutline, TextGradient };
    UiRole GetUiRole() const { return m_uiRole; }
    bool IsDestroyedComponent() const { return m_destroyed; }

protected:
    UiRole m_uiRole = UiRole::None;

private:
    friend class GameObject;
    friend class Engine;
    friend class ComponentRegistry;

    GameObject* m_owner = nullptr;
    std::string m_typeName;
    std::shared_ptr<char> m_life = std::make_shared<char>(0);
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enableCalled = false;  // OnEnable ran without its OnDisable yet
    bool m_destroyed = false;
    bool m_noUpdate = false;      // its class has no Update of its own
    bool m_noLateUpdate = false;  // nor LateUpdate
    bool m_updatePaused = false;  // PauseUpdate without ResumeUpdate since
    bool m_inUpdaters = false;    // in the engine's update list (or about to join it)
    std::uint64_t m_order = 0;    // creation order (the engine's step lists are sorted by it)
};

}  // namespace engine

#include "engine/scene/game_object.hpp"

namespace engine {
inline bool Component::IsActiveAndEnabled() const {
    return m_enabled && !m_destroyed && m_owner && m_owner->ActiveInHierarchy();
}

template <typename T>
T* Component::GetComponent() const {
    return m_owner ? m_owner->GetComponent<T>() : nullptr;
}
}  // namespace engine
