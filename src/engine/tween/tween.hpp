// Handles to tweens and sequences run by a TweenManager.
//
// A handle is a small value (manager pointer, slot, generation): copying it is
// free, and once its tween has died every call on it is a harmless no-op, so
// game code may keep handles to "the running fade" without tracking its end.
// Settings (ease, delay, loops, callbacks) are applied in chains right after
// creation; a tween starts on the manager's next Update, captures its start
// value when its delay has passed, and is removed when it completes unless
// SetAutoKill(false) keeps it for a later Restart.
#pragma once

#include "engine/tween/ease.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class TweenManager;

// Owned by a scene object; a tween linked to it dies (without completing)
// once every shared_ptr to it is gone, so setters never touch a dead object.
using LifetimeToken = std::weak_ptr<void>;

enum class LoopType {
    Restart,      // every loop starts again from the start value
    Yoyo,         // odd loops run backwards
    Incremental,  // each loop continues from where the previous one ended
};

class Tween {
public:
    Tween() = default;

    // Still owned by its manager (not killed, not auto-killed after completing).
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // One loop's duration, without the delay; with includeLoops, the whole run
    // (infinite for endless loops).
    float Duration(bool includeLoops = false) const;
    // Time played since the start, delay excluded, loops included.
    float Elapsed() const;
    int CompletedLoops() const;

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // loops < 0 (conventionally -1) loops forever; 0 is treated as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is an offset added to the start value captured at start.
    Tween& SetRelative(bool relative = true);
    Tween& SetAutoKill(bool autoKill);
    // Steps by the unscaled (real) frame delta instead of the game delta.
    Tween& SetIgnoreTimeScale(bool ignore = true);
    // What KillTarget / IsTweening find this tween by (a transform, an image).
    Tween& SetTarget(const void* target);
    // A free tag for KillId (e.g. "the mask fade").
    Tween& SetId(const void* id);
    Tween& SetLink(LifetimeToken lifetime);

    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    void Pause();
    void Play();
    // Back to the start (delay included) and playing; start values are kept.
    void Restart();
    // Jumps to the end, applying the end value and running OnComplete; kills
    // the tween unless auto-kill is off. Endless loops end at their current loop.
    void Complete();
    void Kill(bool complete = false);

    bool operator==(const Tween&) const = default;
    explicit operator bool() const { return IsActive(); }

protected:
    friend class TweenManager;
    Tween(TweenManager* manager, std::uint32_t slot, std::uint32_t generation)
        : m_manager(manager), m_slot(slot), m_generation(generation) {}

    TweenManager* m_manager = nullptr;
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
};

}  // namespace engine
