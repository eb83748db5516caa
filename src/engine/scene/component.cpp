/*
 * Turns changes of the enabled flag into paired OnEnable and OnDisable calls, and passes routines
 * and timed calls on to the engine with m_life as their lifetime token. Without an owning object
 * the forwarding calls do nothing or return an empty result.
 */
#include "engine/scene/component.hpp"

#include "engine/engine.hpp"
#include "engine/tween/tween_manager.hpp"

namespace engine {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (enabled) ++GameObject::s_activationVersion;
    if (!m_owner || !m_owner->ActiveInHierarchy() || m_destroyed) return;
    if (enabled && !m_enableCalled) {
        if (!m_awoken) {
            m_awoken = true;
            Awake();
        }
        // Set before the hook runs, so an OnEnable that disables its own component still gets the
        // matching OnDisable.
        m_enableCalled = true;
        OnEnable();
    } else if (!enabled && m_enableCalled) {
        m_enableCalled = false;
        OnDisable();
    }
}

void Component::ResumeUpdate() {
    m_updatePaused = false;
    // Before Start has run, or while still listed, clearing the flag is enough.
    if (m_owner && m_started && !m_inUpdaters && !m_noUpdate && !m_destroyed) m_owner->GetEngine().ResumeUpdates(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!m_owner) return {};
    return m_owner->GetEngine().Routines().Start(m_life, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (m_owner) m_owner->GetEngine().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (m_owner) m_owner->GetEngine().Routines().StopAll(m_life);
}

Tween Component::Invoke(float delay, std::function<void()> callback) {
    if (!m_owner) return {};
    return m_owner->GetEngine().Tweens().DelayedCall(delay, std::move(callback)).SetLink(m_life);
}

}  // namespace engine
