// The hand-off from pool threads to the main thread: any thread may Post a
// task; the frame loop runs one task per frame with RunOne(). The lock guards
// only the queue: a task runs after it has been taken off, with the lock
// released, so a task may Post again (a resend that queues its own retry)
// without deadlocking the frame.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace engine {

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Thread-safe; empty tasks are ignored.
    void Post(Task task);

    // Runs the oldest task, if any; true when one ran. Exceptions are logged.
    bool RunOne();

    // Runs tasks until the queue is empty, including tasks posted by the ones
    // it runs; for tests and shutdown. Returns how many ran.
    std::size_t RunAll();

    // Waits up to `timeout` for a task to arrive, then runs it (tests that wait
    // for a pool thread's answer use this instead of sleeping).
    bool WaitAndRunOne(std::chrono::milliseconds timeout);

    std::size_t Size() const;
    // Drops every queued task without running it.
    void Clear();

    // The queue the frame loop drains; services deliver their results here
    // unless given another queue.
    static MainThreadQueue& Default();

private:
    bool TakeFront(Task& out);

    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<Task> m_tasks;
};

}  // namespace engine
