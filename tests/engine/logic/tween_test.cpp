/*
 * Drives a float or vector through tweens and sequences and checks the value after chosen amounts
 * of time. A tween reads its start through a getter, writes through a setter, and moves only when
 * the manager is updated. Sequences place tweens, pauses and callbacks on a common timeline and
 * play them as one item. Most tests use linear easing and a few large steps, so the expected
 * numbers can be worked out by hand. Handles may outlive their tweens, and several tests rely on
 * that.
 */
#include "engine/tween/tween_manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(Ease, SampleValuesMatchTheStandardCurves) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Back and elastic curves leave the range 0 to 1, so clamping the result would fail here. The
    // out curve mirrors the in curve: InBack gives -0.0876975 at 0.5, so OutBack gives 1 +
    // 0.0876975 there. OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InOutBack, 0.75f, 1.0996818f},
        {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutElastic, 0.1f, 1.25f},
        {Ease::OutElastic, 0.25f, 0.9116117f},
        {Ease::OutQuad, 0.5f, 0.75f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
    }
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsExactlyAtOne) {
    for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
                   Ease::InOutQuad, Ease::InBack, Ease::OutBack, Ease::InOutBack, Ease::OutElastic}) {
        // Compared without tolerance, since the sine, back and elastic formulas can miss 0 or 1 by
        // a rounding error, and a tween would then stop just beside its end value.
        EXPECT_EQ(EvaluateEase(e, 0.0f), 0.0f) << EaseName(e);
        EXPECT_EQ(EvaluateEase(e, 1.0f), 1.0f) << EaseName(e);
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(ParseEase(EaseName(e), parsed));
        EXPECT_EQ(parsed, e);
    }
    // Starts from a value other than the first enumerator, so that a failed parse which still
    // wrote a default would be noticed.
    Ease untouched = Ease::OutBack;
    EXPECT_FALSE(ParseEase("Bouncy", untouched));
    EXPECT_EQ(untouched, Ease::OutBack);
}

// A value the tweens drive, and a log of what happened when.
struct Fixture : ::testing::Test {
    TweenManager tweens;
    float value = 0;
    std::vector<std::string> log;

    // Linear easing makes value proportional to elapsed time. The returned handle lets a test add
    // its own options, which works because nothing runs before the next update.
    Tween ValueTo(float end, float duration) {
        return tweens.To<float>([this] { return value; }, [this](float v) { value = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
    // Step(1, 0.5f) is one big update, not the same as thirty small ones: it can cross several
    // loops or sequence items at once.
    void Step(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) tweens.Update(dt);
    }
};

using TweenTest = Fixture;

TEST_F(TweenTest, ValueTweenReadsStartAfterDelayAndLandsOnEnd) {
    bool done = false;
    ValueTo(10, 1).SetDelay(0.5f).OnComplete([&] { done = true; });
    Step(15);
    EXPECT_EQ(value, 0);
    value = 4;  // changed during the delay: the tween starts from here
    Step(15);
    Step(30);
    // The first 30 frames use up the delay, the next 30 are half of the run: 4 + (10 - 4) * 0.5 =
    // 7.
    EXPECT_NEAR(value, 7, 0.05f);
    Step(30);
    EXPECT_EQ(value, 10);
    EXPECT_TRUE(done);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, RelativeAndLoopTypes) {
    ValueTo(2, 1).SetRelative().SetLoops(3, LoopType::Incremental);
    // Set after the tween was created but before its first update, which is when the start is
    // read. The relative end is therefore 1 + 2 = 3 for the first loop.
    value = 1;
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(value, 2);
    Step(1, 2.0f);
    EXPECT_FLOAT_EQ(value, 6);  // 1 + 3 loops of +2... after 2.5 s: 1 + 2 * 2.5
    Step(1, 1.0f);
    // The time is now 3.5 s, but the loops end at 3, so the value stops at 1 + 3 * 2 = 7.
    EXPECT_FLOAT_EQ(value, 7);
    EXPECT_EQ(tweens.ActiveCount(), 0u);

    value = 0;
    ValueTo(1, 1).SetLoops(2, LoopType::Yoyo);
    Step(1, 1.25f);
    // The second loop runs backwards, and 0.25 s into it the value is 1 - 0.25. An even number of
    // yoyo loops ends back at the start.
    EXPECT_FLOAT_EQ(value, 0.75f);
    Step(1, 1.0f);
    EXPECT_FLOAT_EQ(value, 0);
}

TEST_F(TweenTest, KillWithAndWithoutComplete) {
    int completions = 0;
    Tween a = ValueTo(10, 1).OnComplete([&] { ++completions; });
    Step(30);
    a.Kill(false);
    EXPECT_NEAR(value, 5, 0.01f);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(a.IsActive());
    Step(60);
    EXPECT_NEAR(value, 5, 0.01f);

    Tween b = ValueTo(20, 1).OnComplete([&] { ++completions; });
    Step(1);
    tweens.Kill(b, true);
    // Completing jumps to the end value at once, without waiting for an update, and runs the
    // callback exactly once.
    EXPECT_EQ(value, 20);
    EXPECT_EQ(completions, 1);
    b.Kill(true);  // a dead handle is harmless
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillByTargetAndIdOnlyHitsThoseTweens) {
    float other = 0;
    // Used only for their addresses, as keys. Target and id are separate keys, so killing by one
    // leaves the tween marked with the other alone.
    int mask = 0, transform = 0;
    ValueTo(1, 1).SetTarget(&transform);
    tweens.To<float>([&] { return other; }, [&](float v) { other = v; }, 1, 1).SetId(&mask);
    EXPECT_TRUE(tweens.IsTweening(&transform));
    EXPECT_EQ(tweens.KillTarget(&transform, true), 1);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(tweens.IsTweening(&transform));
    EXPECT_EQ(tweens.KillId(&mask), 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, TweensDieWithTheirLinkedObjectWithoutTouchingIt) {
    auto object = std::make_shared<int>(0);
    bool completed = false;
    ValueTo(10, 1).SetLink(object).OnComplete([&] { completed = true; });
    Step(30);
    const float before = value;
    // From here the link has to be checked before the setter is called, because in real use the
    // setter would write into the destroyed object. The tween ends silently, without completing.
    object.reset();
    Step(60);
    EXPECT_EQ(value, before);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, IgnoringTimeScaleStepsByTheRealDelta) {
    float real = 0;
    ValueTo(1, 1);
    tweens.To<float>([&] { return real; }, [&](float v) { real = v; }, 1, 1)
        .SetEase(Ease::Linear)
        .SetIgnoreTimeScale();
    // The first argument is scaled time, the second real time. Both tweens last 1 s, so one stays
    // at 0 and the other is half-way.
    tweens.Update(0.0f, 0.5f);  // paused game
    EXPECT_EQ(value, 0);
    EXPECT_FLOAT_EQ(real, 0.5f);
}

TEST_F(TweenTest, PunchSwingsBothWaysAndSettlesOnStart) {
    Vec3 rotation{0, 0, 15};
    tweens.Punch<Vec3>([&] { return rotation; }, [&](Vec3 v) { rotation = v; }, Vec3{0, 0, 30}, 1, 10, 1)
        .SetEase(Ease::Linear);
    float highest = 15, lowest = 15;
    for (int i = 0; i < 60; ++i) {
        tweens.Update(kFrame);
        highest = std::max(highest, rotation.z);
        lowest = std::min(lowest, rotation.z);
    }
    // The punch swings by up to 30 around the start of 15, so it peaks near 45 and can never go
    // below 15 - 30 = -15. The swing back is weaker, but has to pass 0.
    EXPECT_NEAR(highest, 45, 1.0f);
    EXPECT_LT(lowest, 0);
    EXPECT_GT(lowest, -15.01f);
    // Exact, so that repeated punches do not let the rotation drift.
    EXPECT_EQ(rotation.z, 15);
    EXPECT_EQ(rotation.x, 0);
}

TEST_F(TweenTest, ZeroDelayCallRunsOnTheNextUpdate) {
    int calls = 0;
    tweens.DelayedCall(0, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    Step(1);
    EXPECT_EQ(calls, 1);
    Step(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, TweenCreatedInsideACallbackStartsOnTheNextUpdate) {
    float second = 0;
    ValueTo(1, 0.1f).OnComplete([&] {
        tweens.To<float>([&] { return second; }, [&](float v) { second = v; }, 1, 1).SetEase(Ease::Linear);
    });
    Step(1, 0.1f);
    // The new tween must not receive the step that is being processed when it is created. If it
    // did, the next check would find 0.6 instead of 0.5.
    EXPECT_EQ(second, 0);
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(second, 0.5f);
}

// ---------------------------------------------------------------------------

using SequenceTest = Fixture;

TEST_F(SequenceTest, AppendJoinIntervalAndCallbackRunOnTheirTimes) {
    float joined = 0;
    Sequence seq = tweens.CreateSequence();
    // The timeline is 0 to 1 for the first tween, with the joined one beside it from 0 to 0.5,
    // then a pause until 1.5, where the callback sits, then the last tween until 2.5. Join does
    // not lengthen the sequence because it ends earlier.
    seq.Append(ValueTo(1, 1))
        .Join(tweens.To<float>([&] { return joined; }, [&](float v) { joined = v; }, 1, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("callback"); })
        .Append(ValueTo(3, 1));
    seq.OnComplete([&] { log.push_back("done"); });
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);

    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FLOAT_EQ(joined, 1);  // ran alongside the first item
    Step(1, 0.75f);              // t = 1.25: in the interval
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_TRUE(log.empty());
    Step(1, 0.5f);  // t = 1.75: callback passed, last leg half-way from 1 to 3
    EXPECT_EQ(log, std::vector<std::string>{"callback"});
    // The last leg starts at 1.5 from the value it finds there, 1, and is 0.25 s in: 1 + (3 - 1) *
    // 0.25.
    EXPECT_FLOAT_EQ(value, 1.5f);
    Step(1, 1.0f);
    EXPECT_FLOAT_EQ(value, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "done"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, OneLargeStepThroughSeveralLegsEndsOnTheLastLeg) {
    Sequence seq = tweens.CreateSequence();
    seq.Append(ValueTo(1, 0.2f)).Append(ValueTo(5, 0.2f)).Append(ValueTo(2, 0.2f));
    // Crosses the ends at 0.2 and 0.4 in one update. The passed legs still have to be brought to
    // their ends in order, since the third takes its start, 5, from the second.
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(value, 3.5f);  // third leg, half-way from 5 to 2
    Step(1, 1.0f);
    EXPECT_FLOAT_EQ(value, 2);
}

TEST_F(SequenceTest, InsertAndPrependPlaceItemsOnTheTimeline) {
    Sequence seq = tweens.CreateSequence();
    // Prepending shifts what is already placed, so the callback moves from 0.25 to 1.25 and the
    // length becomes 2. The tween inserted afterwards uses the shifted timeline and runs from 0.5
    // to 1.
    seq.AppendInterval(1).InsertCallback(0.25f, [&] { log.push_back("a"); }).PrependInterval(1);
    seq.Insert(0.5f, ValueTo(1, 0.5f));
    EXPECT_FLOAT_EQ(seq.Duration(), 2);
    Step(1, 0.75f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_TRUE(log.empty());
    Step(1, 0.6f);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
}

TEST_F(SequenceTest, EndlessLoopRepeatsWaitsAndCallbacksEveryCycle) {
    Sequence seq = tweens.CreateSequence();
    seq.AppendInterval(3).AppendCallback([&] { log.push_back("turn"); }).Append(ValueTo(1, 1)).AppendInterval(2);
    seq.SetLoops(-1);
    int loops = 0;
    seq.OnStepComplete([&] { ++loops; });
    // The callback comes at 3 s in each cycle, so it fires at 3, 9, 15 and 21 s: four times in
    // 21.5 s, with three cycles completed.
    for (int i = 0; i < 60 * 21 + 30; ++i) tweens.Update(kFrame);  // 3 cycles of 6 s, then 3.5 s
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(loops, 3);
    EXPECT_TRUE(seq.IsPlaying());
    // Half a second into the fourth move. Reading the start anew in each cycle would find 1 there,
    // and the value would never leave it.
    EXPECT_NEAR(value, 0.5f, 1e-3f);  // each cycle restarts the move from its start

    seq.Kill();
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(SequenceTest, KillInsideACallbackStopsTheRestOfTheSequence) {
    Sequence seq = tweens.CreateSequence();
    seq.AppendCallback([&] { log.push_back("first"); })
        .AppendCallback([&] { seq.Kill(); })
        .AppendCallback([&] { log.push_back("never"); })
        .Append(ValueTo(1, 1));
    // All three callbacks are due at time 0 and would run in the same update. The kill has to take
    // effect in the middle of it, before the third callback and before the tween writes anything.
    Step(2);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_EQ(value, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(SequenceTest, CompletingJumpsToTheEndAndRunsEveryCallback) {
    Sequence seq = tweens.CreateSequence();
    seq.Append(ValueTo(4, 1)).AppendCallback([&] { log.push_back("mid"); }).AppendInterval(5);
    seq.OnComplete([&] { log.push_back("done"); });
    Step(1);
    // Completing plays the rest of the timeline in order, so the tween reaches 4 and mid is logged
    // before done, the 5 s pause being skipped over.
    seq.Kill(true);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"mid", "done"}));
}

TEST_F(SequenceTest, KeptSequenceCanRestartFromItsStartValues) {
    Sequence seq = tweens.CreateSequence();
    seq.Append(ValueTo(1, 1));
    seq.SetAutoKill(false);
    Step(1, 2.0f);
    EXPECT_TRUE(seq.IsComplete());
    EXPECT_TRUE(seq.IsActive());
    // Writes the recorded start value back immediately, which is why 0 is expected before any
    // update. This needs auto-kill off, as a finished sequence would otherwise be gone.
    seq.Restart();
    EXPECT_EQ(value, 0);
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(SequenceTest, ItemsOfADeadObjectAreSkippedButTheSequenceRuns) {
    auto object = std::make_shared<int>(0);
    float other = 0;
    Sequence seq = tweens.CreateSequence();
    seq.Append(ValueTo(1, 1).SetLink(object))
        .Join(tweens.To<float>([&] { return other; }, [&](float v) { other = v; }, 1, 1).SetEase(Ease::Linear));
    Step(1, 0.5f);
    object.reset();
    Step(1, 0.25f);
    // Only the item is linked, not the sequence. Its value stays where the last live step left it,
    // while the joined tween goes on to 0.75.
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FLOAT_EQ(other, 0.75f);
}

}  // namespace
}  // namespace engine
