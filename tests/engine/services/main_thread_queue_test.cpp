/*
 * Checks that tasks posted to a MainThreadQueue run in post order on whichever thread drains it.
 * RunOne takes a single task and RunAll empties the queue and returns how many ran. The tests also
 * cover tasks that post or throw, clearing, and waiting for a post with a time limit.
 */
#include "engine/services/main_thread_queue.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/services/thread_pool.hpp"

namespace engine {
namespace {

TEST(MainThreadQueue, RunOneRunsOneTaskPerCallInPostOrder) {
    MainThreadQueue queue;
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        // i is captured by value because the task runs only after the loop has ended.
        queue.Post([&order, i] { order.push_back(i); });
    }
    EXPECT_TRUE(queue.RunOne());
    EXPECT_EQ(order, std::vector<int>({0}));
    EXPECT_EQ(queue.Size(), 2u);
    EXPECT_TRUE(queue.RunOne());
    EXPECT_TRUE(queue.RunOne());
    EXPECT_FALSE(queue.RunOne());
    EXPECT_EQ(order, std::vector<int>({0, 1, 2}));
}

TEST(MainThreadQueue, ATaskMayPostAgainWithoutDeadlock) {
    MainThreadQueue queue;
    int runs = 0;
    queue.Post([&] {
        ++runs;
        queue.Post([&] { ++runs; });
    });
    // Posting from inside a task works only if the queue doesn't hold its lock while the task
    // runs.
    EXPECT_TRUE(queue.RunOne());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.Size(), 1u);  // the follow-up waits for the next frame
    EXPECT_EQ(queue.RunAll(), 1u);
    EXPECT_EQ(runs, 2);
}

TEST(MainThreadQueue, AThrowingTaskIsLoggedAndTheNextStillRuns) {
    MainThreadQueue queue;
    bool ranAfter = false;
    queue.Post([] { throw std::runtime_error("bad reply"); });
    queue.Post([&] { ranAfter = true; });
    // The task that threw still counts as run, hence 2.
    EXPECT_EQ(queue.RunAll(), 2u);
    EXPECT_TRUE(ranAfter);
}

TEST(MainThreadQueue, ClearDropsQueuedTasks) {
    MainThreadQueue queue;
    bool ran = false;
    queue.Post([&] { ran = true; });
    queue.Clear();
    EXPECT_EQ(queue.RunAll(), 0u);
    EXPECT_FALSE(ran);
}

TEST(MainThreadQueue, PoolResultsRunOnTheThreadThatDrainsTheQueue) {
    ThreadPool pool(4);
    MainThreadQueue queue;
    const auto mainThread = std::this_thread::get_id();
    int delivered = 0;
    bool allOnMain = true;
    for (int i = 0; i < 20; ++i) {
        pool.Submit([&] {
            queue.Post([&] {
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                ++delivered;  // only the main thread touches this: no lock needed
            });
        });
    }
    pool.WaitIdle();
    // All 20 posts have been made by now, so this is 0 only because nobody has drained the queue.
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(queue.RunAll(), 20u);
    EXPECT_EQ(delivered, 20);
    EXPECT_TRUE(allOnMain);
}

TEST(MainThreadQueue, WaitAndRunOneWaitsForAPostFromAnotherThread) {
    MainThreadQueue queue;
    bool ran = false;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.Post([&] { ran = true; });
    });
    // Returns soon after the post arrives at about 20 ms; the 5 s are only a ceiling. The later
    // call finds the queue empty and gives up after 10 ms.
    EXPECT_TRUE(queue.WaitAndRunOne(std::chrono::seconds(5)));
    poster.join();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(queue.WaitAndRunOne(std::chrono::milliseconds(10)));
}

}  // namespace
}  // namespace engine
