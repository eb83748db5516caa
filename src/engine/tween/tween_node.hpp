// Internal to the tween module: the state behind a Tween handle.
#pragma once

#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine::tween_detail {

enum class NodeKind { Value, Punch, Wait, Sequence, Callback };

using Values = std::array<float, 4>;

struct SequenceItem {
    std::uint32_t slot;
    float at;    // start on the sequence's timeline (the item's own delay included below)
    float span;  // delay + duration of all loops
};

struct Node {
    NodeKind kind = NodeKind::Wait;
    std::uint32_t slot = 0;

    // Settings
    float duration = 0;
    float delay = 0;
    Ease ease = kDefaultEase;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool autoKill = true;
    bool ignoreTimeScale = false;
    const void* target = nullptr;
    const void* id = nullptr;
    bool hasLink = false;
    LifetimeToken link;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // State
    bool playing = true;
    bool started = false;
    bool atStart = true;  // the next step may fire callbacks placed at time 0
    bool complete = false;
    bool killed = false;
    bool nested = false;
    float delayElapsed = 0;
    float position = 0;  // time played, loops included, delay excluded

    // Value and punch tweens
    int components = 1;
    Values start{}, end{}, change{};
    std::function<Values()> get;
    std::function<void(const Values&)> set;
    std::vector<float> punchTimes;    // normalized end time of each swing
    std::vector<float> punchFactors;  // offset at that time, as a multiple of `end`

    // Sequences
    std::vector<SequenceItem> items;
    float lastAppendedAt = 0;

    bool Expired() const { return hasLink && link.expired(); }
    bool Endless() const { return loops < 0; }
    float FullDuration() const;
};

}  // namespace engine::tween_detail
