/*
 * Steps tweens and sequences along their own timelines and looks after the slots that hold their
 * nodes. Each frame Update walks m_order and turns the frame delta into a new position; a Player
 * then writes the value and fires the callbacks crossed, moving a sequence's items along with it.
 * Killing only marks a node and queues its slot in m_pending, because callbacks may create or kill
 * tweens in the middle of a pass. Memory is freed and m_order cleaned in FlushReleased once m_busy
 * is back to 0. Handles stay harmless because a slot's generation changes with every release.
 */
#include "engine/tween/tween_manager.hpp"

#include "common/log.hpp"
#include "engine/tween/tween_node.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {

using tween_detail::Node;
using tween_detail::NodeKind;
using tween_detail::Values;

namespace tween_detail {

// Infinity lets the min and clamp calls in Goto and PlaySequence pass an endless node's position
// through unchanged. A finite node of 2 s with 3 loops gives 6 s.
float Node::FullDuration() const {
    if (Endless()) return std::numeric_limits<float>::infinity();
    return duration * static_cast<float>(loops);
}

}  // namespace tween_detail

// Pairs a node with the generation its handles must match. The node sits behind a pointer, so a
// Node* stays valid when m_slots grows during a callback.
struct TweenManager::Slot {
    std::unique_ptr<Node> node;
    std::uint32_t generation = 1;
};

namespace {

// Converting the four tweenable types to and from a flat array lets one
// interpolation serve all of them.
template <typename T>
struct ValueTraits;

template <>
struct ValueTraits<float> {
    // Only this many entries are interpolated; the unused ones are filled with 0 and ignored by
    // From.
    static constexpr int kComponents = 1;
    static Values To(float v) { return {v, 0, 0, 0}; }
    static float From(const Values& v) { return v[0]; }
};
template <>
struct ValueTraits<Vec2> {
    static constexpr int kComponents = 2;
    static Values To(Vec2 v) { return {v.x, v.y, 0, 0}; }
    static Vec2 From(const Values& v) { return {v[0], v[1]}; }
};
template <>
struct ValueTraits<Vec3> {
    static constexpr int kComponents = 3;
    static Values To(Vec3 v) { return {v.x, v.y, v.z, 0}; }
    static Vec3 From(const Values& v) { return {v[0], v[1], v[2]}; }
};
template <>
struct ValueTraits<Color> {
    static constexpr int kComponents = 4;
    static Values To(Color c) { return {c.r, c.g, c.b, c.a}; }
    static Color From(const Values& v) { return {v[0], v[1], v[2], v[3]}; }
};

// Tolerance in seconds for float sums that stop just short of a delay or an end.
constexpr float kTimeSlack = 1e-5f;

// Calling an empty std::function throws, and most callbacks are left unset.
void Fire(const std::function<void()>& callback) {
    if (callback) callback();
}

// Builds the swings of a punch: alternating sides, the amplitude decaying
// linearly to nothing, later swings a little longer than earlier ones (the
// motion slows as it settles), back swings scaled by the elasticity.
void BuildPunch(Node& node, float duration, int vibrato, float elasticity) {
    // With 4 swings the weights 1+2+3+4 total 10, so the swings end at 0.1, 0.3, 0.6 and 1.0.
    // Their factors are 1, -0.75 times the elasticity, 0.5 and 0. At least two swings are needed:
    // one out and one back to rest.
    const int swings = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    float total = 0;
    for (int i = 0; i < swings; ++i) total += static_cast<float>(i + 1);
    float at = 0;
    node.punchTimes.resize(static_cast<std::size_t>(swings));
    node.punchFactors.resize(static_cast<std::size_t>(swings));
    for (int i = 0; i < swings; ++i) {
        at += static_cast<float>(i + 1) / total;
        const float amplitude = 1.0f - static_cast<float>(i) / static_cast<float>(swings);
        float factor = 0;
        // The last swing always ends on the start value, whichever side it would have been on.
        if (i == swings - 1) factor = 0;
        else if (i % 2 == 0) factor = amplitude;
        else factor = -amplitude * elasticity;
        node.punchTimes[static_cast<std::size_t>(i)] = at;
        node.punchFactors[static_cast<std::size_t>(i)] = factor;
    }
    // The summed fractions may round to just under 1, which would leave a t of 1 outside every
    // swing.
    node.punchTimes.back() = 1.0f;
}

// Finds the swing containing t and blends from the previous swing's factor to this one's. With end
// times 0.1 and 0.3 and factors 1 and -0.75, t = 0.2 is halfway through the second swing and gives
// 0.125. The sine ease brings the speed to zero at each turning point.
float PunchFactor(const Node& node, float t) {
    float prevTime = 0;
    float prevFactor = 0;
    for (std::size_t i = 0; i < node.punchTimes.size(); ++i) {
        const float time = node.punchTimes[i];
        if (t <= time) {
            const float u = time > prevTime ? (t - prevTime) / (time - prevTime) : 1.0f;
            const float smooth = EvaluateEase(Ease::InOutSine, u);
            return prevFactor + (node.punchFactors[i] - prevFactor) * smooth;
        }
        prevTime = time;
        prevFactor = node.punchFactors[i];
    }
    // An ease that overshoots past 1 ends up here and simply rests on the start value.
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Playback. Goto moves a node to a position on its own timeline (delay
// excluded) and runs the callbacks crossed on the way; sequences move their
// items along with them.

namespace {

// Holds no playback state of its own: everything it changes lives in the nodes. It is created on
// the stack for one operation and keeps only a reference to the lookup, so it must not outlive the
// manager.
class Player {
public:
    explicit Player(const std::function<Node*(std::uint32_t)>& lookup) : m_lookup(lookup) {}

    void Goto(Node& node, float position, bool callbacks);
    void Rewind(Node& node);
    // Lands an endless node on the end of the loop it is in.
    void FinishLoop(Node& node);

private:
    void Start(Node& node, bool callbacks);
    void Apply(Node& node, int loop, float fraction);
    void ApplyValue(Node& node, int loop, float fraction);
    void PlaySequence(Node& node, float from, float to, bool includeFrom, bool callbacks);
    void PlaySequenceBack(Node& node, float to);
    void RewindItems(Node& node);

    const std::function<Node*(std::uint32_t)>& m_lookup;
};

// Runs once per node, since Rewind leaves started set; a replay therefore reuses the captured
// start value. Without a getter the start stays at zero.
void Player::Start(Node& node, bool callbacks) {
    node.started = true;
    if ((node.kind == NodeKind::Value || node.kind == NodeKind::Punch) && node.get) {
        node.start = node.get();
        if (node.kind == NodeKind::Value) {
            for (int i = 0; i < node.components; ++i) {
                const auto c = static_cast<std::size_t>(i);
                // Until now change held the requested offset. It is used here to find the end and
                // then overwritten with the real distance, so the order of these two lines
                // matters.
                if (node.relative) node.end[c] = node.start[c] + node.change[c];
                node.change[c] = node.end[c] - node.start[c];
            }
        }
    }
    if (callbacks) Fire(node.onStart);
}

void Player::ApplyValue(Node& node, int loop, float fraction) {
    if (!node.set) return;
    float t = fraction;
    // The fraction is mirrored before easing, so a backward loop retraces the forward curve
    // exactly instead of easing afresh from the end.
    if (node.loopType == LoopType::Yoyo && loop % 2 == 1) t = 1 - fraction;
    const float eased = EvaluateEase(node.ease, t);
    Values out = node.start;
    if (node.kind == NodeKind::Punch) {
        // A punch treats end as its amplitude and returns to start, so change plays no part here.
        const float factor = PunchFactor(node, eased);
        for (int i = 0; i < node.components; ++i) {
            const auto c = static_cast<std::size_t>(i);
            out[c] = node.start[c] + node.end[c] * factor;
        }
    } else {
        // Whole earlier loops are added as full steps: halfway through loop index 2 with a linear
        // ease, the value is start + change * 2.5.
        const float steps = node.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
        for (int i = 0; i < node.components; ++i) {
            const auto c = static_cast<std::size_t>(i);
            out[c] = node.start[c] + node.change[c] * (eased + steps);
        }
    }
    node.set(out);
}

void Player::Apply(Node& node, int loop, float fraction) {
    if (node.kind == NodeKind::Value || node.kind == NodeKind::Punch) ApplyValue(node, loop, fraction);
}

// Goes from last to first so that, when several items drive the same value, the earliest one
// writes last and its start value is what remains.
void Player::RewindItems(Node& node) {
    for (auto it = node.items.rbegin(); it != node.items.rend(); ++it) {
        Node* item = m_lookup(it->slot);
        if (item && !item->Expired()) Rewind(*item);
    }
}

void Player::Rewind(Node& node) {
    node.complete = false;
    node.position = 0;
    node.delayElapsed = 0;
    node.atStart = true;
    // A node that never started has no captured start value, so writing one would overwrite the
    // object with zeros.
    if (!node.started) return;
    if (node.kind == NodeKind::Sequence) RewindItems(node);
    else if (!node.Expired()) Apply(node, 0, 0);
}

// Moves the items forward from one time to another within a single loop. Items are visited in
// insertion order, so where two overlap on one value the later added one wins.
void Player::PlaySequence(Node& node, float from, float to, bool includeFrom, bool callbacks) {
    for (const auto& item : node.items) {
        if (node.killed) return;
        Node* child = m_lookup(item.slot);
        if (!child || child->Expired()) continue;
        if (child->kind == NodeKind::Callback) {
            // The range excludes from and includes to, so a callback at 1.0 fires on the step 0.9
            // to 1.0 and not again on 1.0 to 1.1. includeFrom covers callbacks at the very start
            // of a loop, which no earlier step could have reached.
            const bool crossed = (item.at > from || (includeFrom && item.at == from)) && item.at <= to;
            if (crossed && callbacks) Fire(child->onComplete);
            continue;
        }
        const float begin = item.at + child->delay;
        if (to < begin) continue;
        const float local = std::min(to - begin, child->FullDuration());
        // Skips items already in place, such as finished ones, so they neither write their value
        // again nor overwrite a later item on the same target.
        if (child->started && child->position == local && (child->complete || local > 0)) continue;
        Goto(*child, local, callbacks);
    }
}

// Backward loops set values without firing any callbacks, neither the items' own nor those placed
// in the sequence. The reverse order lets earlier items win as time runs back.
void Player::PlaySequenceBack(Node& node, float to) {
    for (auto it = node.items.rbegin(); it != node.items.rend(); ++it) {
        Node* child = m_lookup(it->slot);
        if (!child || child->Expired() || !child->started || child->kind == NodeKind::Callback) continue;
        const float local = std::clamp(to - it->at - child->delay, 0.0f, child->FullDuration());
        if (child->position == local) continue;
        Goto(*child, local, false);
        // Cleared so the item can complete, and report it, on the next forward loop.
        child->complete = false;
    }
}

// Callbacks can kill the node, so killed is checked again between them. The node's memory survives
// meanwhile because the manager keeps m_busy raised around calls that fire callbacks.
void Player::Goto(Node& node, float position, bool callbacks) {
    if (!node.started) {
        Start(node, callbacks);
        if (node.killed) return;
    }
    const float full = node.FullDuration();
    const float previous = node.position;
    // Only the first step after creation or a rewind includes callbacks placed at time 0.
    const bool fromStart = std::exchange(node.atStart, false);
    position = std::clamp(position, 0.0f, full);
    // Frame deltas summed in floats fall a hair short: 60 steps of 1/60 s
    // must finish a 1 s tween on the 60th frame, not the 61st.
    if (!node.Endless() && position >= full - kTimeSlack) position = full;
    // Stored before any value or callback runs; previous keeps the old position for working out
    // what was crossed.
    node.position = position;
    const float loopDuration = node.duration;

    if (loopDuration <= 0) {
        // Nothing to play: a zero-length tween lands on its end at once.
        if (node.kind == NodeKind::Sequence) PlaySequence(node, 0, 0, fromStart, callbacks);
        else Apply(node, 0, 1);
        if (node.killed) return;
        if (callbacks) Fire(node.onUpdate);
        if (!node.complete) {
            node.complete = true;
            if (callbacks) Fire(node.onStepComplete);
            if (callbacks && !node.killed) Fire(node.onComplete);
        }
        return;
    }

    const auto loopAt = [&](float p, int& loop, float& local) {
        loop = static_cast<int>(std::floor(p / loopDuration));
        // At the exact end the division yields one loop too many. For 3 loops of 2 s, position 6
        // gives loop 3, which is pulled back to loop 2 with a local time of 2.
        if (!node.Endless() && loop >= node.loops) loop = node.loops - 1;
        local = p - static_cast<float>(loop) * loopDuration;
        local = std::clamp(local, 0.0f, loopDuration);
    };
    int prevLoop = 0, loop = 0;
    float prevLocal = 0, local = 0;
    loopAt(previous, prevLoop, prevLocal);
    loopAt(position, loop, local);
    const bool reachedEnd = !node.Endless() && position >= full;

    if (node.kind == NodeKind::Sequence) {
        const bool backwards = [&](int l) { return node.loopType == LoopType::Yoyo && l % 2 == 1; }(loop);
        if (loop == prevLoop && position >= previous) {
            if (backwards) PlaySequenceBack(node, loopDuration - local);
            else PlaySequence(node, prevLocal, local, fromStart, callbacks);
        } else {
            // Finish the loop in progress, then run the loops in between
            // whole (rare: a step longer than a loop), then the new one.
            for (int l = prevLoop; l <= loop && !node.killed; ++l) {
                const bool back = node.loopType == LoopType::Yoyo && l % 2 == 1;
                const float from = l == prevLoop ? prevLocal : 0.0f;
                const float to = l == loop ? local : loopDuration;
                // A forward loop needs its items back at their start. A backward loop must find
                // them at their end, where the loop before left them.
                if (l != prevLoop && !back) RewindItems(node);
                if (back) PlaySequenceBack(node, loopDuration - to);
                else PlaySequence(node, from, to, l != prevLoop || fromStart, callbacks);
                // The final loop's step callback is fired below with completion, so each finished
                // loop is reported once.
                if (l != loop && callbacks && !node.killed) Fire(node.onStepComplete);
            }
        }
    } else {
        // Uses an exact fraction of 1 rather than a rounded quotient. With two Yoyo loops the last
        // index is 1, so the tween correctly rests on its start value.
        if (reachedEnd) Apply(node, node.loops - 1, 1);
        else Apply(node, loop, local / loopDuration);
        if (callbacks) {
            for (int l = prevLoop; l < loop && !node.killed; ++l) Fire(node.onStepComplete);
        }
    }
    if (node.killed) return;
    if (callbacks) Fire(node.onUpdate);
    if (reachedEnd && !node.complete && !node.killed) {
        // Set before the callbacks, so reaching the end again without a rewind does not report
        // completion twice.
        node.complete = true;
        if (callbacks) Fire(node.onStepComplete);
        if (callbacks && !node.killed) Fire(node.onComplete);
    }
}

// Runs to the end of the current loop: with loops of 2 s, a position of 5 is in loop index 2 and
// lands on 6. Marking the node complete is left to CompleteNode.
void Player::FinishLoop(Node& node) {
    if (!node.started) {
        Start(node, true);
        if (node.killed) return;
    }
    if (node.duration <= 0) return;
    const int loop = static_cast<int>(std::floor(node.position / node.duration));
    const float local = node.position - static_cast<float>(loop) * node.duration;
    if (node.kind == NodeKind::Sequence) {
        if (node.loopType == LoopType::Yoyo && loop % 2 == 1) PlaySequenceBack(node, 0);
        else PlaySequence(node, local, node.duration, std::exchange(node.atStart, false), true);
    } else {
        Apply(node, loop, 1);
    }
    node.position = static_cast<float>(loop + 1) * node.duration;
}

}  // namespace

// ---------------------------------------------------------------------------
// TweenManager

TweenManager::TweenManager()
    : m_lookup([this](std::uint32_t slot) -> Node* {
          return slot < m_slots.size() ? m_slots[slot].node.get() : nullptr;
      }) {}

TweenManager::~TweenManager() {
    // Setters may point at objects that are already gone when the game shuts
    // down, so nothing is applied here; only OnKill listeners are told.
    for (auto& slot : m_slots) {
        // Items inside sequences are not told, just as when their sequence is killed.
        if (slot.node && !slot.node->killed && !slot.node->nested && slot.node->onKill) {
            auto onKill = std::move(slot.node->onKill);
            onKill();
        }
    }
}

Tween TweenManager::Register(std::unique_ptr<Node> node) {
    std::uint32_t index;
    if (!m_free.empty()) {
        // The reused slot already has a new generation from Release, so handles to its former
        // tween no longer match.
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    node->slot = index;
    m_slots[index].node = std::move(node);
    m_order.push_back(index);
    return Tween(this, index, m_slots[index].generation);
}

// Gives null for a handle of another manager, a reused slot or a killed node that is still waiting
// for release.
Node* TweenManager::Find(const Tween& handle) const {
    if (handle.m_manager != this || handle.m_slot >= m_slots.size()) return nullptr;
    const Slot& slot = m_slots[handle.m_slot];
    if (slot.generation != handle.m_generation || !slot.node || slot.node->killed) return nullptr;
    return slot.node.get();
}

template <typename T>
Tween TweenManager::To(std::type_identity_t<std::function<T()>> getter,
                       std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
    auto node = std::make_unique<Node>();
    node->kind = NodeKind::Value;
    node->duration = std::max(0.0f, duration);
    node->components = ValueTraits<T>::kComponents;
    node->end = ValueTraits<T>::To(end);
    node->change = node->end;  // the offset, when the tween turns out relative
    if (getter) node->get = [g = std::move(getter)] { return ValueTraits<T>::To(g()); };
    if (setter) node->set = [s = std::move(setter)](const Values& v) { s(ValueTraits<T>::From(v)); };
    return Register(std::move(node));
}

template <typename T>
Tween TweenManager::Punch(std::type_identity_t<std::function<T()>> getter,
                          std::type_identity_t<std::function<void(T)>> setter, T punch, float duration,
                          int vibrato, float elasticity) {
    auto node = std::make_unique<Node>();
    node->kind = NodeKind::Punch;
    node->duration = std::max(0.0f, duration);
    node->components = ValueTraits<T>::kComponents;
    node->end = ValueTraits<T>::To(punch);
    BuildPunch(*node, node->duration, vibrato, elasticity);
    if (getter) node->get = [g = std::move(getter)] { return ValueTraits<T>::To(g()); };
    if (setter) node->set = [s = std::move(setter)](const Values& v) { s(ValueTraits<T>::From(v)); };
    return Register(std::move(node));
}

// The templates are defined in this file, so only the types instantiated here can be linked. A new
// type also needs its own ValueTraits.
template Tween TweenManager::To<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween TweenManager::To<Vec2>(std::function<Vec2()>, std::function<void(Vec2)>, Vec2, float);
template Tween TweenManager::To<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, Vec3, float);
template Tween TweenManager::To<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);
template Tween TweenManager::Punch<float>(std::function<float()>, std::function<void(float)>, float, float, int,
                                          float);
template Tween TweenManager::Punch<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, Vec3, float, int,
                                         float);

Tween TweenManager::Wait(float duration) {
    auto node = std::make_unique<Node>();
    node->kind = NodeKind::Wait;
    node->duration = std::max(0.0f, duration);
    node->ease = Ease::Linear;
    return Register(std::move(node));
}

Tween TweenManager::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    // A zero-length wait completes in the first step after its delay, so the delay does all the
    // timing.
    Tween tween = Wait(0);
    tween.SetDelay(delay).SetIgnoreTimeScale(ignoreTimeScale).OnComplete(std::move(callback));
    return tween;
}

Sequence TweenManager::CreateSequence() {
    auto node = std::make_unique<Node>();
    node->kind = NodeKind::Sequence;
    node->ease = Ease::Linear;
    const Tween t = Register(std::move(node));
    return Sequence(this, t.m_slot, t.m_generation);
}

void TweenManager::Update(float dt, float unscaledDt) {
    // Negative deltas count as no time, so a top-level tween never steps backwards.
    if (dt < 0) dt = 0;
    if (unscaledDt < 0) unscaledDt = 0;
    Player player(m_lookup);
    ++m_busy;
    // Taken before the loop, so tweens that callbacks add to m_order wait for the next Update.
    const std::size_t count = m_order.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = m_order[i];
        Node* node = m_slots[index].node.get();
        if (!node || node->killed || node->nested) continue;
        // Checked before playing, so paused and finished tweens with a dead link are removed too.
        if (node->Expired()) {
            KillNode(index, false);
            continue;
        }
        if (!node->playing || node->complete) continue;
        float step = node->ignoreTimeScale ? unscaledDt : dt;
        if (node->delayElapsed < node->delay) {
            node->delayElapsed += step;
            if (node->delayElapsed + kTimeSlack < node->delay) continue;
            // Time beyond the delay goes into the tween: with a delay of 0.5, 0.48 already waited
            // and a step of 0.05, it plays 0.03 at once.
            step = std::max(0.0f, node->delayElapsed - node->delay);
            node->delayElapsed = node->delay;
        }
        player.Goto(*node, node->position + step, true);
        // Looks at complete after the callbacks have run, so a node that one of them rewound is
        // kept.
        if (!node->killed && node->complete && node->autoKill) KillNode(index, false);
    }
    --m_busy;
    FlushReleased();
}

// Only the outermost operation gets past the check. Releasing and cleaning m_order belong
// together: a freed index left in the list would be added a second time when reused, and its tween
// stepped twice per frame.
void TweenManager::FlushReleased() {
    if (m_busy > 0) return;
    for (std::uint32_t index : m_pending) Release(index);
    m_pending.clear();
    std::erase_if(m_order, [this](std::uint32_t index) {
        const Node* node = m_slots[index].node.get();
        return !node || node->killed || node->nested;
    });
}

void TweenManager::Release(std::uint32_t index) {
    Slot& slot = m_slots[index];
    if (!slot.node) return;
    // A sequence owns its items' slots, so nested sequences are freed all the way down.
    for (const auto& item : slot.node->items) Release(item.slot);
    slot.node.reset();
    ++slot.generation;
    // After wrapping around, 0 is skipped because it is the generation of a default handle.
    if (slot.generation == 0) slot.generation = 1;
    m_free.push_back(index);
}

void TweenManager::KillNode(std::uint32_t index, bool complete) {
    Node* node = m_slots[index].node.get();
    if (!node || node->killed) return;
    // Keeps the node alive while its callbacks run, even if they kill other tweens.
    ++m_busy;
    if (complete && !node->complete && !node->Expired()) CompleteNode(*node);
    // Marked before OnKill runs, so a listener that kills the same tween again returns early.
    node->killed = true;
    Fire(node->onKill);
    m_pending.push_back(index);
    --m_busy;
    FlushReleased();
}

void TweenManager::CompleteNode(Node& node) {
    Player player(m_lookup);
    // Completing skips whatever is left of the delay.
    node.delayElapsed = node.delay;
    if (!node.Endless()) {
        player.Goto(node, node.FullDuration(), true);
        return;
    }
    // An endless tween ends at the end of the loop it is in.
    player.FinishLoop(node);
    if (node.killed) return;
    node.complete = true;
    Fire(node.onComplete);
}

void TweenManager::RewindNode(Node& node) {
    Player player(m_lookup);
    player.Rewind(node);
}

// Unlike KillNode, this leaves a node with auto-kill off in its slot, complete and ready to be
// rewound.
void TweenManager::FinishNode(std::uint32_t index) {
    Node* node = m_slots[index].node.get();
    if (!node || node->killed) return;
    ++m_busy;
    if (!node->Expired()) CompleteNode(*node);
    if (!node->killed && node->autoKill) KillNode(index, false);
    --m_busy;
    FlushReleased();
}

void TweenManager::Kill(Tween tween, bool complete) {
    Node* node = Find(tween);
    if (!node) return;
    // The sequence still refers to the item's slot and releases it with itself.
    if (node->nested) {
        common::LogWarning("Tween: an item of a sequence cannot be killed on its own; kill the sequence");
        return;
    }
    KillNode(tween.m_slot, complete);
}

// A null target matches every top-level node that has none. Raising m_busy stops m_order from
// shrinking during the loop, and indexing stays valid if callbacks append to it.
int TweenManager::KillTarget(const void* target, bool complete) {
    int killed = 0;
    ++m_busy;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        const std::uint32_t index = m_order[i];
        Node* node = m_slots[index].node.get();
        if (!node || node->killed || node->nested || node->target != target) continue;
        KillNode(index, complete);
        ++killed;
    }
    --m_busy;
    FlushReleased();
    return killed;
}

int TweenManager::KillId(const void* id, bool complete) {
    int killed = 0;
    ++m_busy;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        const std::uint32_t index = m_order[i];
        Node* node = m_slots[index].node.get();
        if (!node || node->killed || node->nested || node->id != id) continue;
        KillNode(index, complete);
        ++killed;
    }
    --m_busy;
    FlushReleased();
    return killed;
}

void TweenManager::KillAll(bool complete) {
    ++m_busy;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        const std::uint32_t index = m_order[i];
        Node* node = m_slots[index].node.get();
        if (node && !node->killed && !node->nested) KillNode(index, complete);
    }
    --m_busy;
    FlushReleased();
}

// Paused tweens and finished ones kept by auto-kill off count as well.
bool TweenManager::IsTweening(const void* target) const {
    for (std::uint32_t index : m_order) {
        const Node* node = m_slots[index].node.get();
        if (node && !node->killed && !node->nested && node->target == target && !node->Expired()) return true;
    }
    return false;
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t count = 0;
    for (std::uint32_t index : m_order) {
        const Node* node = m_slots[index].node.get();
        if (node && !node->killed && !node->nested) ++count;
    }
    return count;
}

// Moves a top-level node into a sequence, which from then on steps and releases it. The item's
// span is computed once here, from its delay, duration and loops at this moment.
void TweenManager::Adopt(Node& sequence, const Tween& childHandle, float at, bool prepend) {
    Node* child = Find(childHandle);
    if (!child || child->nested || child == &sequence) {
        common::LogWarning("Sequence: ignored an item that is dead or already in a sequence");
        return;
    }
    // An endless item would have an infinite span and so make the sequence infinitely long.
    if (child->kind == NodeKind::Sequence && child->Endless()) child->loops = 1;
    if (child->Endless()) {
        common::LogWarning("Sequence: an endless item plays once inside a sequence");
        child->loops = 1;
    }
    // Update skips nested nodes from now on, and the next flush drops this one from m_order.
    child->nested = true;
    const float span = child->delay + child->FullDuration();
    if (prepend) {
        // Makes room at the front: items at 0 and 2 move to 1 and 3 when a span of 1 is prepended.
        // lastAppendedAt moves along so it still marks the same item.
        for (auto& item : sequence.items) item.at += span;
        sequence.lastAppendedAt += span;
        sequence.items.insert(sequence.items.begin(), {child->slot, 0.0f, span});
    } else {
        sequence.items.push_back({child->slot, at, span});
    }
    float length = 0;
    // Items may overlap and are not sorted by time, so the longest reach counts: one at 0 lasting
    // 5 and one at 2 lasting 1 give 5.
    for (const auto& item : sequence.items) length = std::max(length, item.at + item.span);
    sequence.duration = length;
}

}  // namespace engine
