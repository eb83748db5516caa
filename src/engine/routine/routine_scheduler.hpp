// Runs routines for the frame loop. Each frame the loop calls
// ResumeAfterUpdate(dt, realDt) after the components' Update and
// ResumeEndOfFrame() after rendering; the frame count advances at the end of
// ResumeEndOfFrame, so both must be called every frame.
//
// Each routine belongs to an owner (a lifetime token of a scene object or
// component): once the token has expired the routine is destroyed without
// being resumed again, so it never touches a dead object. Routines are
// resumed in the order they were started.
#pragma once

#include "engine/routine/routine.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

using LifetimeToken = std::weak_ptr<void>;

struct RoutineHandle {
    std::uint64_t id = 0;
    bool IsValid() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first co_await, then schedules it. A routine
    // that finishes at once still gets a handle (IsRunning is false). An
    // empty Routine gives an invalid handle.
    RoutineHandle Start(LifetimeToken owner, Routine routine);
    // Safe from inside any routine, including the one being stopped (it is
    // destroyed as soon as it suspends or returns control).
    void Stop(RoutineHandle handle);
    void StopAll(const LifetimeToken& owner);
    void StopEverything();

    bool IsRunning(RoutineHandle handle) const;
    std::size_t RunningCount() const;

    void ResumeAfterUpdate(float dt, float realDt);
    void ResumeEndOfFrame();

    // The clocks the waits are measured on (seconds since the scheduler began).
    double GameTime() const { return m_gameTime; }
    double RealTime() const { return m_realTime; }
    std::uint64_t FrameCount() const { return m_frame; }

private:
    friend void routine_detail::Suspend(Routine::Handle, RoutineWait, double, std::function<bool()>);

    routine_detail::Entry* FindEntry(RoutineHandle handle) const;
    void Resume(routine_detail::Entry& entry);
    void Destroy(routine_detail::Entry& entry);
    void Compact();
    void CompactIfIdle();

    std::vector<std::unique_ptr<routine_detail::Entry>> m_entries;  // start order
    std::vector<std::unique_ptr<routine_detail::Entry>> m_spare;    // reused records
    std::uint64_t m_nextId = 1;
    std::uint64_t m_frame = 0;
    double m_gameTime = 0;
    double m_realTime = 0;
    int m_resumeDepth = 0;
    bool m_needsCompact = false;
    bool m_inPass = false;
};

}  // namespace engine
