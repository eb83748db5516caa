#include "engine/services/thread_pool.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "common/log.hpp"
#include "engine/services/main_thread_queue.hpp"

namespace engine {

ThreadPool::ThreadPool(std::size_t workerCount) {
    if (workerCount == 0) {
        workerCount = std::max<std::size_t>(2, std::thread::hardware_concurrency());
    }
    m_workers.reserve(workerCount);
    for (std::size_t i = 0; i < workerCount; ++i) {
        m_workers.emplace_back([this] { WorkerLoop(); });
    }
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& worker : m_workers) {
        worker.join();
    }
}

void ThreadPool::Submit(Task task) {
    if (!task) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            common::LogWarning("ThreadPool: task submitted during shutdown was dropped");
            return;
        }
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void ThreadPool::WaitIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_tasks.empty() && m_running == 0; });
}

void ThreadPool::WorkerLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Shutdown drains the queue first: a request already handed to the pool
        // still gets its answer.
        m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        if (m_tasks.empty()) {
            return;
        }
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        ++m_running;
        lock.unlock();
        try {
            task();
        } catch (const std::exception& e) {
            common::LogError(std::string("ThreadPool: task failed: ") + e.what());
        } catch (...) {
            common::LogError("ThreadPool: task failed with an unknown exception");
        }
        lock.lock();
        --m_running;
        if (m_tasks.empty() && m_running == 0) {
            m_idle.notify_all();
        }
    }
}

ThreadPool& ThreadPool::Default() {
    // The default queue must outlive the default pool: at exit the pool's last
    // tasks still post their answers. Statics die in reverse order of creation.
    MainThreadQueue::Default();
    static ThreadPool pool(4);
    return pool;
}

}  // namespace engine
