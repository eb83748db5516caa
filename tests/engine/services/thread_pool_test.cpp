/*
 * Checks that ThreadPool runs tasks on its own workers, carries on after one throws, finishes
 * submitted work when destroyed and lets tasks submit more.
 */
#include "engine/services/thread_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace engine {
namespace {

TEST(ThreadPool, RunsEveryTaskOnWorkerThreads) {
    ThreadPool pool(3);
    EXPECT_EQ(pool.WorkerCount(), 3u);
    std::atomic<int> done{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 50; ++i) {
        pool.Submit([&] {
            {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            ++done;
        });
    }
    pool.WaitIdle();
    EXPECT_EQ(done.load(), 50);
    // The calling thread must not appear in the set: neither Submit nor WaitIdle runs a task
    // itself.
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(ThreadPool, AThrowingTaskDoesNotStopTheWorker) {
    // With a single worker, the second task depends on that worker still being there after the
    // exception.
    ThreadPool pool(1);
    std::atomic<bool> ranAfter{false};
    pool.Submit([] { throw std::runtime_error("boom"); });
    pool.Submit([&] { ranAfter = true; });
    pool.WaitIdle();
    EXPECT_TRUE(ranAfter.load());
}

TEST(ThreadPool, ShutdownFinishesTasksAlreadySubmitted) {
    std::atomic<int> done{0};
    {
        ThreadPool pool(1);
        for (int i = 0; i < 10; ++i) {
            pool.Submit([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                ++done;
            });
        }
    }
    // The pool's destructor has run by here, so it must have waited for queued tasks and not
    // dropped them.
    EXPECT_EQ(done.load(), 10);
}

TEST(ThreadPool, TasksMaySubmitMoreTasks) {
    ThreadPool pool(2);
    std::atomic<int> done{0};
    pool.Submit([&] {
        // The inner task is submitted before the outer one ends, so WaitIdle can't find the pool
        // idle between the two.
        pool.Submit([&] { ++done; });
        ++done;
    });
    pool.WaitIdle();
    EXPECT_EQ(done.load(), 2);
}

}  // namespace
}  // namespace engine
