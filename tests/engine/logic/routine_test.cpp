/*
 * Runs coroutines under a scheduler and compares the order and frame number of what they log. A
 * frame has two resume points, one after the updates and one at its end, and the tests drive both
 * by hand. Routines are tied to an owner held by shared pointer, and they end by finishing, by
 * being stopped, by throwing or when that owner dies. Waits are counted in frames and in two
 * clocks, scaled and real.
 */
#include "engine/routine/routine_scheduler.hpp"

#include "common/log.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct RoutineTest : ::testing::Test {
    RoutineScheduler scheduler;
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    std::vector<std::string> log;

    // The rest of one frame as the loop runs it (the test body plays the
    // components' updates): routines, render, end of frame.
    void Frame(float dt = kFrame) {
        // Scaled and real time advance equally here. The clock test calls the scheduler directly
        // to make them differ.
        scheduler.ResumeAfterUpdate(dt, dt);
        scheduler.ResumeEndOfFrame();
    }
    // The stamp explains the expected logs: the first Frame() call finishes frame 0, so a routine
    // that awaits NextFrame before it resumes in the second call, stamped 1.
    void Mark(const std::string& what) { log.push_back(what + "@" + std::to_string(scheduler.FrameCount())); }
};

TEST_F(RoutineTest, WaitsResumeInFrameOrder) {
    // Takes the fixture as a parameter instead of capturing it. The closure is a temporary that
    // dies with this statement, while parameters live in the coroutine frame for as long as the
    // routine does.
    scheduler.Start(owner, [](RoutineTest& t) -> Routine {
        t.Mark("start");
        co_await NextFrame();
        t.Mark("next");
        co_await EndOfFrame();
        t.Mark("end");
        co_await WaitForSeconds(0.5f);
        t.Mark("half-second");
        co_await WaitForSeconds(0);
        t.Mark("zero");
    }(*this));
    for (int i = 0; i < 40; ++i) Frame();
    // Started in frame 0: frame 1 resumes "next" after its updates and "end"
    // at its end; half a second is 30 frames later; a zero wait still costs
    // one frame.
    EXPECT_EQ(log, (std::vector<std::string>{"start@0", "next@1", "end@1", "half-second@31", "zero@32"}));
}

TEST_F(RoutineTest, EndOfFrameAwaitedFromTheEndOfFrameWaitsForTheNextOne) {
    scheduler.Start(owner, [](RoutineTest& t) -> Routine {
        co_await EndOfFrame();
        t.Mark("a");
        // Awaited while the end of frame 0 is being processed. If that same pass picked it up
        // again, b would be stamped 0 too.
        co_await EndOfFrame();
        t.Mark("b");
    }(*this));
    Frame();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a@0", "b@1"}));
}

TEST_F(RoutineTest, GameAndRealTimeWaitsUseTheirOwnClocks) {
    scheduler.Start(owner, [](RoutineTest& t) -> Routine {
        co_await WaitForSeconds(1);
        t.Mark("game");
    }(*this));
    scheduler.Start(owner, [](RoutineTest& t) -> Routine {
        co_await WaitForSecondsRealtime(1);
        t.Mark("real");
    }(*this));
    for (int i = 0; i < 3; ++i) {
        // The step of frame 0, in which the wait began, does not count, so the real second is made
        // of frames 1 and 2. The game clock stays at 0 and its routine remains suspended.
        scheduler.ResumeAfterUpdate(0, 0.5f);  // time scale 0
        scheduler.ResumeEndOfFrame();
    }
    EXPECT_EQ(log, std::vector<std::string>{"real@2"});
}

TEST_F(RoutineTest, WaitUntilChecksFromTheNextFrame) {
    bool open = true;
    scheduler.Start(owner, [](RoutineTest& t, bool& gate) -> Routine {
        // The gate is already open, but the condition is first tested in the next frame, so this
        // logs at 1 and not at 0.
        co_await WaitUntil([&] { return gate; });
        t.Mark("until");
        gate = false;
        co_await WaitWhile([&] { return !gate; });
        t.Mark("while");
    }(*this, open));
    Frame();
    Frame();
    open = true;
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"until@1", "while@2"}));
}

Routine Child(RoutineTest& t) {
    t.Mark("child");
    co_await NextFrame();
    t.Mark("child-done");
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
    scheduler.Start(owner, [](RoutineTest& t) -> Routine {
        co_await Child(t);
        t.Mark("parent");
        // The first child ends in frame 1, and the parent goes on within that frame, so the second
        // child also starts in frame 1. Nesting itself costs no extra frame.
        co_await Child(t);
        t.Mark("parent-done");
    }(*this));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"child@0", "child-done@1", "parent@1", "child@1", "child-done@2",
                                             "parent-done@2"}));
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(RoutineTest, StoppingAndOwnerDeathEndRoutinesWithoutResuming) {
    // The name is taken by value so that the coroutine frame owns it. The strings passed below are
    // temporaries that are gone before the first resume.
    auto ticker = [](RoutineTest& t, std::string name) -> Routine {
        for (;;) {
            co_await NextFrame();
            t.Mark(name);
        }
    };
    auto other = std::make_shared<int>(1);
    const RoutineHandle a = scheduler.Start(owner, ticker(*this, "a"));
    scheduler.Start(owner, ticker(*this, "b"));
    scheduler.Start(other, ticker(*this, "c"));
    Frame();
    Frame();
    scheduler.Stop(a);
    EXPECT_FALSE(scheduler.IsRunning(a));
    Frame();
    scheduler.StopAll(owner);
    // Nobody stops c: losing the last reference to its owner has to be enough to end it before its
    // next resume.
    other.reset();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a@1", "b@1", "c@1", "b@2", "c@2"}));
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndStartOthers) {
    RoutineHandle self;
    self = scheduler.Start(owner, [](RoutineTest& t, RoutineHandle& me) -> Routine {
        t.scheduler.Start(t.owner, [](RoutineTest& t2) -> Routine {
            t2.Mark("spawned");
            co_return;
        }(t));
        // The handle is assigned only once Start has returned. Waiting a frame makes sure that me
        // refers to the filled handle before it is passed to Stop.
        co_await NextFrame();
        t.scheduler.Stop(me);
        t.Mark("after-stop");  // runs on until the next suspension
        co_await NextFrame();
        t.Mark("never");
    }(*this, self));
    Frame();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"spawned@0", "after-stop@1"}));
}

TEST_F(RoutineTest, AnExceptionIsLoggedAndEndsOnlyThatRoutine) {
    std::vector<std::string> errors;
    const int sink = common::Log::AddSink([&](common::LogLevel level, std::string_view text) {
        if (level == common::LogLevel::Error) errors.emplace_back(text);
    });
    scheduler.Start(owner, [](RoutineTest& t) -> Routine {
        co_await NextFrame();
        t.Mark("before");
        throw std::runtime_error("broken data");
    }(*this));
    scheduler.Start(owner, [](RoutineTest& t) -> Routine {
        try {
            co_await [](RoutineTest&) -> Routine {
                throw std::runtime_error("inner");
                // Never reached, but without a co_ keyword in its body the lambda would be an
                // ordinary function and not a coroutine.
                co_return;
            }(t);
        } catch (const std::runtime_error& e) {
            t.Mark(std::string("caught ") + e.what());
        }
        co_await NextFrame();
        co_await NextFrame();
        t.Mark("survivor");
    }(*this));
    for (int i = 0; i < 3; ++i) Frame();
    // The sink refers to the local errors vector, so it goes before the ASSERT below, which can
    // leave the test early.
    common::Log::RemoveSink(sink);
    EXPECT_EQ(log, (std::vector<std::string>{"caught inner@0", "before@1", "survivor@2"}));
    // One error only: the inner exception reached the awaiting routine and was caught there, so
    // the scheduler never saw it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken data"), std::string::npos);
}

}  // namespace
}  // namespace engine
