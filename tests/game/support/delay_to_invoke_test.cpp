/*
 * Runs delayed calls on a scheduler advanced by hand, two resume phases per frame, to show that a
 * call fires once after its delay and a stopped one does not.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/routine/routine_scheduler.hpp"
#include "support/delay_to_invoke.hpp"

TEST(DelayToInvoke, CallsOnceAfterTheDelayAndNotWhenStopped) {
    engine::RoutineScheduler scheduler;
    auto owner = std::make_shared<int>(0);
    int calls = 0;
    scheduler.Start(owner, support::DelayToInvoke::DelayToInvokeDo([&] { ++calls; }, 3.0f));
    // Adds 100 where the other adds 1, so a run despite Stop would show in the total.
    auto cancelled = scheduler.Start(owner, support::DelayToInvoke::DelayToInvokeDo([&] { calls += 100; }, 1.0f));
    scheduler.Stop(cancelled);
    int frame = 0;
    for (; frame < 400 && calls == 0; ++frame) {
        scheduler.ResumeAfterUpdate(1.0f / 60, 1.0f / 60);
        scheduler.ResumeEndOfFrame();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(frame, 180, 1);  // 3 s of 1/60 s frames
    for (int i = 0; i < 200; ++i) {
        scheduler.ResumeAfterUpdate(1.0f / 60, 1.0f / 60);
        scheduler.ResumeEndOfFrame();
    }
    EXPECT_EQ(calls, 1);
}
