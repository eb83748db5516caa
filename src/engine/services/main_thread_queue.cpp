/*
 * Keeps tasks in a mutex-guarded deque and runs them in the order they were posted. Post appends
 * and wakes waiters; the run methods take the oldest task and pass it to RunGuarded, which turns
 * exceptions into log lines.
 */
#include "engine/services/main_thread_queue.hpp"

#include <exception>
#include <string>

#include "common/log.hpp"

namespace engine {

namespace {

void RunGuarded(const MainThreadQueue::Task& task) {
    // A failing hand-off must not take the frame loop down with it.
    try {
        task();
    } catch (const std::exception& e) {
        common::LogError(std::string("MainThreadQueue: task failed: ") + e.what());
    } catch (...) {
        common::LogError("MainThreadQueue: task failed with an unknown exception");
    }
}

}  // namespace

void MainThreadQueue::Post(Task task) {
    if (!task) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_posted.notify_all();
}

bool MainThreadQueue::TakeFront(Task& out) {
    std::lock_guard lock(m_mutex);
    if (m_tasks.empty()) {
        return false;
    }
    out = std::move(m_tasks.front());
    m_tasks.pop_front();
    return true;
}

bool MainThreadQueue::RunOne() {
    Task task;
    if (!TakeFront(task)) {
        return false;
    }
    RunGuarded(task);
    // True means that a task was taken, even if it threw.
    return true;
}

std::size_t MainThreadQueue::RunAll() {
    std::size_t count = 0;
    while (RunOne()) {
        ++count;
    }
    return count;
}

bool MainThreadQueue::WaitAndRunOne(std::chrono::milliseconds timeout) {
    Task task;
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested before waiting and after each wake-up. A task already queued
        // therefore runs at once, and a wake-up whose task another thread has taken goes back to
        // waiting for the time that remains.
        if (!m_posted.wait_for(lock, timeout, [this] { return !m_tasks.empty(); })) {
            return false;
        }
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
    }
    RunGuarded(task);
    return true;
}

std::size_t MainThreadQueue::Size() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

void MainThreadQueue::Clear() {
    std::deque<Task> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_tasks);
    }
    // Destroyed outside the lock: a task's captures may post from their destructors.
}

MainThreadQueue& MainThreadQueue::Default() {
    // Built on the first call; C++ guarantees that simultaneous first calls still create just one.
    static MainThreadQueue queue;
    return queue;
}

}  // namespace engine
