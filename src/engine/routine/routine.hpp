// Routines: C++20 coroutines that spread a piece of game logic over frames.
//
//   engine::Routine Blink(Image* img) {
//       for (int i = 0; i < 3; ++i) {
//           img->SetAlpha(0);  co_await engine::WaitForSeconds(0.2f);
//           img->SetAlpha(1);  co_await engine::NextFrame();
//       }
//       co_await Other();   // nested: resumes here when Other() has finished
//   }
//
// A Routine is lazy: it runs only once handed to RoutineScheduler::Start,
// which runs it at once up to its first co_await. Awaiting anything other
// than the awaitables below is not supported. An exception that escapes a
// routine is logged and ends that routine only (through every nesting level
// that does not catch it).
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

namespace routine_detail {
struct Entry;
}

class Routine {
public:
    struct promise_type {
        routine_detail::Entry* entry = nullptr;       // the scheduled run this frame belongs to
        std::coroutine_handle<> continuation;         // the routine awaiting this one, if nested
        std::exception_ptr exception;

        // At the end, hands control back to the awaiting routine (if nested).
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };

        Routine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : m_handle(handle) {}
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool IsValid() const { return static_cast<bool>(m_handle); }

    // co_await a nested routine: it starts at once and the awaiting routine
    // resumes when it has finished (its exception, if any, is rethrown there).
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume();
    };
    NestedAwaiter operator co_await() && { return NestedAwaiter{m_handle}; }
    NestedAwaiter operator co_await() & { return NestedAwaiter{m_handle}; }

    // Gives up ownership of the frame (the scheduler takes it).
    Handle Release() { return std::exchange(m_handle, {}); }

private:
    Handle m_handle;
};

// What a suspended routine waits for; set by the awaitables below.
enum class RoutineWait { None, NextFrame, EndOfFrame, Seconds, SecondsRealtime, Until };

namespace routine_detail {
// Records the wait on the awaiting routine's run; the scheduler resumes it.
void Suspend(Routine::Handle awaiting, RoutineWait wait, double seconds, std::function<bool()> until);
}

// Resumes after the next frame's updates.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { routine_detail::Suspend(h, RoutineWait::NextFrame, 0, {}); }
    void await_resume() const noexcept {}
};

// Resumes after this frame has been rendered (or the next frame's, when
// awaited from an end-of-frame resume).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { routine_detail::Suspend(h, RoutineWait::EndOfFrame, 0, {}); }
    void await_resume() const noexcept {}
};

// Game time (scaled): resumes on the first frame after at least `seconds`
// have passed; never in the frame it was awaited in, even for 0.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { routine_detail::Suspend(h, RoutineWait::Seconds, seconds, {}); }
    void await_resume() const noexcept {}
};

// Real time: unaffected by the time scale (a paused game still counts).
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        routine_detail::Suspend(h, RoutineWait::SecondsRealtime, seconds, {});
    }
    void await_resume() const noexcept {}
};

// Checked once per frame after the updates, starting the next frame;
// resumes on the first frame it returns true.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        routine_detail::Suspend(h, RoutineWait::Until, 0, std::move(predicate));
    }
    void await_resume() const noexcept {}
};

// The opposite: resumes on the first frame the predicate returns false.
struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        routine_detail::Suspend(h, RoutineWait::Until, 0,
                                [p = std::move(predicate)] { return !p(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
