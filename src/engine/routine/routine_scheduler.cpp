/*
 * Drives started coroutines through two passes per frame, with one heap-allocated Entry for each
 * run. An await inside a routine calls Suspend, which writes the wait into the Entry; the passes
 * read it later and call Resume on the innermost frame. Stopping is deferred twice: a routine on
 * the stack is destroyed only after control returns to Resume, and a finished Entry leaves
 * m_entries only when no pass or resume is under way.
 */
#include "engine/routine/routine_scheduler.hpp"

#include "common/log.hpp"

#include <algorithm>
#include <exception>
#include <string>

namespace engine {
namespace routine_detail {

struct Entry {
    std::uint64_t id = 0;
    RoutineScheduler* scheduler = nullptr;
    LifetimeToken owner;
    bool hasOwner = false;
    Routine::Handle root;
    std::coroutine_handle<> leaf;  // the innermost routine, suspended in an await
    RoutineWait wait = RoutineWait::None;
    std::uint64_t frameIssued = 0;
    double waited = 0;   // seconds counted since the frame after the wait began
    double seconds = 0;
    std::function<bool()> until;
    bool running = false;
    bool stopRequested = false;
    bool done = false;

    void Reset() { *this = Entry{}; }
};

}  // namespace routine_detail

using routine_detail::Entry;

namespace {

// Game time arrives in float frame deltas; without a little slack, 30 steps
// of 1/60 s can add up to just under half a second and cost a frame.
constexpr double kTimeSlack = 1e-6;

// Compares control blocks, so it still works once the tokens have expired, when lock() would give
// null for both.
bool SameOwner(const LifetimeToken& a, const LifetimeToken& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

bool IsEmptyToken(const LifetimeToken& token) { return SameOwner(token, LifetimeToken{}); }

}  // namespace

// ---------------------------------------------------------------------------
// Routine

Routine Routine::promise_type::get_return_object() { return Routine(Handle::from_promise(*this)); }

// A nested routine passes control straight to the one awaiting it. The outermost one marks the run
// done and returns a no-op handle, so control falls back to Resume, which destroys the frame.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& promise = h.promise();
    if (promise.continuation) return promise.continuation;
    if (promise.entry) promise.entry->done = true;
    return std::noop_coroutine();
}

// For an outermost routine the exception ends here: control goes on to final_suspend, which marks
// the entry done as after a normal end.
void Routine::promise_type::unhandled_exception() {
    if (continuation) {
        // Nested: the awaiting routine sees it rethrown and may catch it.
        exception = std::current_exception();
        return;
    }
    try {
        throw;
    } catch (const std::exception& e) {
        common::LogError(std::string("Routine stopped by an exception: ") + e.what());
    } catch (...) {
        common::LogError("Routine stopped by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

// The child shares the parent's entry, so Suspend finds the same run at any depth: if A awaits B
// and B awaits C, a wait in C makes C the leaf while the root stays A.
std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    child.promise().continuation = parent;
    child.promise().entry = parent.promise().entry;
    return child;
}

void Routine::NestedAwaiter::await_resume() {
    if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
}

namespace routine_detail {

void Suspend(Routine::Handle awaiting, RoutineWait wait, double seconds, std::function<bool()> until) {
    Entry* entry = awaiting.promise().entry;
    if (!entry) {
        // Never resumed: only a scheduler resumes waits.
        common::LogError("Routine: a wait was awaited by a routine that no scheduler runs");
        return;
    }
    entry->leaf = awaiting;
    entry->wait = wait;
    entry->frameIssued = entry->scheduler->m_frame;
    entry->waited = 0;
    entry->seconds = seconds;
    entry->until = std::move(until);
}

}  // namespace routine_detail

// ---------------------------------------------------------------------------
// RoutineScheduler

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineHandle RoutineScheduler::Start(LifetimeToken owner, Routine routine) {
    if (!routine.IsValid()) return {};
    const bool hasOwner = !IsEmptyToken(owner);
    // An expired owner starts nothing; the Routine parameter still owns the frame and destroys it
    // on return.
    if (hasOwner && owner.expired()) return {};

    std::unique_ptr<Entry> record;
    if (!m_spare.empty()) {
        record = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        record = std::make_unique<Entry>();
    }
    Entry& entry = *record;
    entry.id = m_nextId++;
    entry.scheduler = this;
    entry.owner = std::move(owner);
    entry.hasOwner = hasOwner;
    entry.root = routine.Release();
    entry.root.promise().entry = &entry;
    entry.leaf = entry.root;
    entry.frameIssued = m_frame;
    m_entries.push_back(std::move(record));
    const RoutineHandle handle{entry.id};
    // The handle is taken before this call because a routine that finishes at once may have its
    // record reset inside Resume, leaving entry.id at 0.
    Resume(entry);
    return handle;
}

Entry* RoutineScheduler::FindEntry(RoutineHandle handle) const {
    if (!handle.IsValid()) return nullptr;
    for (const auto& entry : m_entries) {
        if (entry->id == handle.id) return entry.get();
    }
    return nullptr;
}

// The old wait is cleared before resuming, since the routine may write its next one before
// resume() returns. A routine that starts another nests this call, so compaction waits until the
// depth is back to zero.
void RoutineScheduler::Resume(Entry& entry) {
    entry.running = true;
    entry.wait = RoutineWait::None;
    entry.until = nullptr;
    ++m_resumeDepth;
    entry.leaf.resume();
    --m_resumeDepth;
    entry.running = false;
    if (entry.done || entry.stopRequested) Destroy(entry);
    CompactIfIdle();
}

// A running frame cannot be destroyed beneath itself, so the request is noted and Resume calls
// here again afterwards. The Entry stays in the list, which keeps the indices of a pass valid.
void RoutineScheduler::Destroy(Entry& entry) {
    if (entry.running) {
        entry.stopRequested = true;
        return;
    }
    if (entry.root) {
        // Destroying the outermost frame destroys every nested routine it awaits.
        entry.root.destroy();
        entry.root = {};
    }
    entry.done = true;
    entry.until = nullptr;
    m_needsCompact = true;
}

void RoutineScheduler::CompactIfIdle() {
    // Never while a pass walks the list or a routine is on the stack.
    if (m_needsCompact && m_resumeDepth == 0 && !m_inPass) Compact();
}

void RoutineScheduler::Compact() {
    m_needsCompact = false;
    // Stable, because list order is resume order: with run 2 done, 1 2 3 becomes 1 3, and record 2
    // goes to m_spare.
    auto keep = std::stable_partition(m_entries.begin(), m_entries.end(),
                                      [](const std::unique_ptr<Entry>& e) { return !e->done; });
    for (auto it = keep; it != m_entries.end(); ++it) {
        (*it)->Reset();
        m_spare.push_back(std::move(*it));
    }
    m_entries.erase(keep, m_entries.end());
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (Entry* entry = FindEntry(handle); entry && !entry->done) Destroy(*entry);
    CompactIfIdle();
}

void RoutineScheduler::StopAll(const LifetimeToken& owner) {
    for (const auto& entry : m_entries) {
        // Ownerless runs hold an empty token, which would match an empty `owner`; hasOwner keeps
        // them out.
        if (!entry->done && entry->hasOwner && SameOwner(entry->owner, owner)) Destroy(*entry);
    }
    CompactIfIdle();
}

void RoutineScheduler::StopEverything() {
    for (const auto& entry : m_entries) {
        if (!entry->done) Destroy(*entry);
    }
    CompactIfIdle();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const Entry* entry = FindEntry(handle);
    return entry && !entry->done && !entry->stopRequested;
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) {
        return !e->done && !e->stopRequested;
    }));
}

void RoutineScheduler::ResumeAfterUpdate(float dt, float realDt) {
    m_gameTime += dt;
    m_realTime += realDt;
    m_inPass = true;
    // Routines started during the pass are appended past this count and wait for a later frame.
    // Appending may move the vector's storage but not the Entry objects, so the reference below
    // stays valid.
    const std::size_t count = m_entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = *m_entries[i];
        if (entry.done) continue;
        if (entry.hasOwner && entry.owner.expired()) {
            Destroy(entry);
            continue;
        }
        // A wait begun this frame counts from the next one, as a player would.
        if (entry.frameIssued >= m_frame) continue;
        bool ready = false;
        switch (entry.wait) {
            case RoutineWait::NextFrame: ready = true; break;
            case RoutineWait::Seconds:
                // With steps of 0.25 s, a 0.5 s wait begun in frame 10 reaches 0.25 in frame 11
                // and resumes in frame 12.
                entry.waited += dt;
                ready = entry.waited + kTimeSlack >= entry.seconds;
                break;
            case RoutineWait::SecondsRealtime:
                entry.waited += realDt;
                ready = entry.waited + kTimeSlack >= entry.seconds;
                break;
            case RoutineWait::Until:
                try {
                    ready = !entry.until || entry.until();
                } catch (const std::exception& e) {
                    common::LogError(std::string("Routine stopped: its wait condition threw: ") + e.what());
                    Destroy(entry);
                    continue;
                }
                break;
            case RoutineWait::EndOfFrame:
            case RoutineWait::None: break;
        }
        if (ready) Resume(entry);
    }
    m_inPass = false;
    CompactIfIdle();
}

void RoutineScheduler::ResumeEndOfFrame() {
    // Only routines waiting when this pass begins: one that awaits the end of
    // the frame again from here waits for the next frame's end.
    m_inPass = true;
    const std::size_t count = m_entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = *m_entries[i];
        if (entry.done) continue;
        if (entry.hasOwner && entry.owner.expired()) {
            Destroy(entry);
            continue;
        }
        // There is no frameIssued test here: a wait begun during this frame's updates is due at
        // this frame's end.
        if (entry.wait == RoutineWait::EndOfFrame) Resume(entry);
    }
    m_inPass = false;
    CompactIfIdle();
    // Advanced last, so a NextFrame wait begun in this pass carries the old number and is due in
    // the next update pass.
    ++m_frame;
}

}  // namespace engine
