/*
 * Implements tweens and sequences as light handles onto nodes held by a TweenManager. Methods look
 * the node up again on each call, so a handle with no manager or no live node reads as false or 0
 * and changes nothing. A sequence is built by passing tweens to the manager's Adopt with a start
 * time. From then on a nested tween ignores settings, Restart and Complete, while callbacks, Pause
 * and Play still reach its node, so settings have to come before Append, Join or Insert.
 */
#include "engine/tween/tween.hpp"

#include "engine/tween/sequence.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/tween/tween_node.hpp"

#include <algorithm>

namespace engine {

using tween_detail::Node;
using tween_detail::NodeKind;

bool Tween::IsActive() const { return m_manager && m_manager->Find(*this); }

// The playing flag alone is not enough: a completed node may still have it set.
bool Tween::IsPlaying() const {
    const Node* node = m_manager ? m_manager->Find(*this) : nullptr;
    return node && node->playing && !node->complete;
}

bool Tween::IsComplete() const {
    const Node* node = m_manager ? m_manager->Find(*this) : nullptr;
    return node && node->complete;
}

float Tween::Duration(bool includeLoops) const {
    const Node* node = m_manager ? m_manager->Find(*this) : nullptr;
    if (!node) return 0;
    return includeLoops ? node->FullDuration() : node->duration;
}

float Tween::Elapsed() const {
    const Node* node = m_manager ? m_manager->Find(*this) : nullptr;
    return node ? node->position : 0;
}

int Tween::CompletedLoops() const {
    const Node* node = m_manager ? m_manager->Find(*this) : nullptr;
    if (!node) return 0;
    // An instant tween would divide by zero below, so it counts as one loop once complete.
    if (node->duration <= 0) return node->complete ? 1 : 0;
    // Position runs on across loops: at 5 s into three loops of 2 s this gives 2. The cap keeps a
    // finite tween from reporting more loops than it was given.
    int loops = static_cast<int>(node->position / node->duration);
    if (!node->Endless()) loops = std::min(loops, node->loops);
    return loops;
}

// Settings change a tween only before it has been taken into a sequence:
// the sequence has already placed it on its timeline.
#define VEXEL_TWEEN_SETTER(body)                                               \
    Node* node = m_manager ? m_manager->Find(*this) : nullptr;                 \
    if (node && !node->nested) {                                               \
        body;                                                                  \
    }                                                                          \
    return *this

Tween& Tween::SetEase(Ease ease) { VEXEL_TWEEN_SETTER(node->ease = ease); }
// A negative delay becomes 0.
Tween& Tween::SetDelay(float seconds) { VEXEL_TWEEN_SETTER(node->delay = std::max(0.0f, seconds)); }
// Zero loops means one pass, and any negative count is stored as -1, so -5 and -1 behave alike.
Tween& Tween::SetLoops(int loops, LoopType type) {
    VEXEL_TWEEN_SETTER(node->loops = loops == 0 ? 1 : (loops < 0 ? -1 : loops); node->loopType = type);
}
Tween& Tween::SetRelative(bool relative) { VEXEL_TWEEN_SETTER(node->relative = relative); }
Tween& Tween::SetAutoKill(bool autoKill) { VEXEL_TWEEN_SETTER(node->autoKill = autoKill); }
Tween& Tween::SetIgnoreTimeScale(bool ignore) { VEXEL_TWEEN_SETTER(node->ignoreTimeScale = ignore); }
Tween& Tween::SetTarget(const void* target) { VEXEL_TWEEN_SETTER(node->target = target); }
Tween& Tween::SetId(const void* id) { VEXEL_TWEEN_SETTER(node->id = id); }
// hasLink records that a link was set, whatever state the token itself is in.
Tween& Tween::SetLink(LifetimeToken lifetime) {
    VEXEL_TWEEN_SETTER(node->link = std::move(lifetime); node->hasLink = true);
}

#undef VEXEL_TWEEN_SETTER

// Callbacks may be set on items of a sequence too (a leg's OnComplete).
#define VEXEL_TWEEN_CALLBACK(field)                                            \
    if (Node* node = m_manager ? m_manager->Find(*this) : nullptr) {           \
        node->field = std::move(callback);                                     \
    }                                                                          \
    return *this

// Each of these setters replaces the earlier callback; none of them adds a second one.
Tween& Tween::OnStart(std::function<void()> callback) { VEXEL_TWEEN_CALLBACK(onStart); }
Tween& Tween::OnUpdate(std::function<void()> callback) { VEXEL_TWEEN_CALLBACK(onUpdate); }
Tween& Tween::OnStepComplete(std::function<void()> callback) { VEXEL_TWEEN_CALLBACK(onStepComplete); }
Tween& Tween::OnComplete(std::function<void()> callback) { VEXEL_TWEEN_CALLBACK(onComplete); }
Tween& Tween::OnKill(std::function<void()> callback) { VEXEL_TWEEN_CALLBACK(onKill); }

#undef VEXEL_TWEEN_CALLBACK

void Tween::Pause() {
    if (Node* node = m_manager ? m_manager->Find(*this) : nullptr) node->playing = false;
}

void Tween::Play() {
    if (Node* node = m_manager ? m_manager->Find(*this) : nullptr) node->playing = true;
}

// Also starts a paused tween again, since playing is set after the rewind. An item of a sequence
// is left alone because the sequence drives its position.
void Tween::Restart() {
    Node* node = m_manager ? m_manager->Find(*this) : nullptr;
    if (!node || node->nested) return;
    m_manager->RewindNode(*node);
    node->playing = true;
}

void Tween::Complete() {
    Node* node = m_manager ? m_manager->Find(*this) : nullptr;
    if (!node || node->nested || node->complete) return;
    m_manager->FinishNode(m_slot);
}

// Passes the handle on without a lookup or a nested check here; the manager decides what to do
// with it.
void Tween::Kill(bool complete) {
    if (m_manager) m_manager->Kill(*this, complete);
}

// ---------------------------------------------------------------------------

Sequence& Sequence::Append(Tween tween) {
    if (Node* node = m_manager ? m_manager->Find(*this) : nullptr) {
        // Noted before Adopt can lengthen the sequence. On a 2 s sequence both the start and
        // lastAppendedAt are 2, so a Join that follows also starts at 2.
        node->lastAppendedAt = node->duration;
        m_manager->Adopt(*node, tween, node->duration, false);
    }
    return *this;
}

// Leaves lastAppendedAt as it is, so several joins in a row share one start time.
Sequence& Sequence::Join(Tween tween) {
    if (Node* node = m_manager ? m_manager->Find(*this) : nullptr) {
        m_manager->Adopt(*node, tween, node->lastAppendedAt, false);
    }
    return *this;
}

Sequence& Sequence::Insert(float atPosition, Tween tween) {
    if (Node* node = m_manager ? m_manager->Find(*this) : nullptr) {
        m_manager->Adopt(*node, tween, std::max(0.0f, atPosition), false);
    }
    return *this;
}

Sequence& Sequence::Prepend(Tween tween) {
    if (Node* node = m_manager ? m_manager->Find(*this) : nullptr) m_manager->Adopt(*node, tween, 0, true);
    return *this;
}

// An interval is an ordinary waiting tween and counts as the last appended item: after
// AppendInterval(1) on a 2 s sequence, Join starts at 2, together with the wait.
Sequence& Sequence::AppendInterval(float seconds) {
    if (m_manager) Append(m_manager->Wait(seconds));
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (m_manager) Prepend(m_manager->Wait(seconds));
    return *this;
}

// Goes through InsertCallback, not Append, so lastAppendedAt is not set here and a later Join
// still lines up with the last appended tween or interval.
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    Node* node = m_manager ? m_manager->Find(*this) : nullptr;
    if (node) InsertCallback(node->duration, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float atPosition, std::function<void()> callback) {
    // Checked before Wait, which would otherwise create a tween that no sequence takes over.
    if (!m_manager || !m_manager->Find(*this)) return *this;
    Tween item = m_manager->Wait(0);
    if (Node* child = m_manager->Find(item)) {
        // The callback is a zero-length wait with its kind changed and the function stored as
        // onComplete. Both are set before Insert, so the sequence adopts a finished item.
        child->kind = NodeKind::Callback;
        child->onComplete = std::move(callback);
    }
    Insert(atPosition, item);
    return *this;
}

}  // namespace engine
