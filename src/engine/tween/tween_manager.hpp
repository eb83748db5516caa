// Runs every tween and sequence of the game. The frame loop calls Update once
// per frame after the routines; tweens created during an Update start on the
// next one. A tween reads and writes its value through a getter and a setter,
// so it works on anything (a transform's position, an image's alpha, a
// counter shown in a label) without knowing the scene tree.
//
// Costs: stepping a tween is a couple of std::function calls; the manager
// reuses its slots, so a steady frame allocates nothing.
#pragma once

#include "common/color.hpp"
#include "common/vector.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/tween/tween.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

using common::Color;
using common::Vec2;
using common::Vec3;

namespace tween_detail {
struct Node;
}

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Tweens a value from its current value (read when the tween starts) to
    // `end`. T is float, Vec2, Vec3 or Color.
    template <typename T>
    Tween To(std::type_identity_t<std::function<T()>> getter,
             std::type_identity_t<std::function<void(T)>> setter, T end, float duration);

    // A decaying oscillation around the start value: first towards
    // start + punch, then back past the start (scaled by elasticity 0..1),
    // `vibrato` swings per second, settling on the start value at the end.
    // T is float or Vec3 (a rotation punch is a Vec3 of Euler degrees).
    template <typename T>
    Tween Punch(std::type_identity_t<std::function<T()>> getter,
                std::type_identity_t<std::function<void(T)>> setter, T punch, float duration,
                int vibrato = 10, float elasticity = 1.0f);

    // A tween of no value that only counts time (useful in sequences and for
    // "wait, then" with OnComplete).
    Tween Wait(float duration);
    // Runs callback after `delay` seconds; a delay of 0 runs on the next Update.
    Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = false);

    Sequence CreateSequence();

    // Steps every playing tween: by dt, or by unscaledDt for tweens that
    // ignore the time scale. Tweens whose link has expired are killed first.
    void Update(float dt, float unscaledDt);
    void Update(float dt) { Update(dt, dt); }

    void Kill(Tween tween, bool complete = false);
    // Kill every top-level tween and sequence with this target / id; returns
    // how many were killed.
    int KillTarget(const void* target, bool complete = false);
    int KillId(const void* id, bool complete = false);
    void KillAll(bool complete = false);

    bool IsTweening(const void* target) const;
    // Top-level tweens and sequences alive (items inside sequences not counted).
    std::size_t ActiveCount() const;

private:
    friend class Tween;
    friend class Sequence;

    Tween Register(std::unique_ptr<tween_detail::Node> node);
    tween_detail::Node* Find(const Tween& handle) const;
    void KillNode(std::uint32_t slot, bool complete);
    void Release(std::uint32_t slot);
    void Adopt(tween_detail::Node& sequence, const Tween& child, float at, bool prepend);
    void CompleteNode(tween_detail::Node& node);
    void RewindNode(tween_detail::Node& node);
    void FinishNode(std::uint32_t slot);  // Complete(): to the end, then auto-kill
    void FlushReleased();

    struct Slot;
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
    std::vector<std::uint32_t> m_order;    // top-level slots in creation order
    std::vector<std::uint32_t> m_pending;  // slots released after the current pass
    int m_busy = 0;  // > 0 while callbacks may run: releases wait until it is 0
    std::function<tween_detail::Node*(std::uint32_t)> m_lookup;
};

}  // namespace engine
