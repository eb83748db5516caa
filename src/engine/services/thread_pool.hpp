// A fixed set of worker threads for blocking work (HTTP requests, file I/O).
// Tasks run in submission order as workers free up; nothing here touches game
// state, so a task hands its result to the main thread through MainThreadQueue.
// An exception escaping a task is logged and the worker carries on.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ThreadPool {
public:
    using Task = std::function<void()>;

    // workerCount 0 picks the number of hardware threads (at least 2).
    explicit ThreadPool(std::size_t workerCount = 0);
    // Runs every task already submitted, then joins the workers.
    ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Queues a task; callable from any thread, including from inside a task.
    // After shutdown has begun the task is dropped with a warning.
    void Submit(Task task);

    // Blocks until the queue is empty and no task is running.
    void WaitIdle();

    std::size_t WorkerCount() const { return m_workers.size(); }

    // The process-wide pool, created on first use with 4 workers (blocking HTTP
    // is the main customer: a handful of requests in flight at once is plenty).
    static ThreadPool& Default();

private:
    void WorkerLoop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Task> m_tasks;
    std::size_t m_running = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

}  // namespace engine
