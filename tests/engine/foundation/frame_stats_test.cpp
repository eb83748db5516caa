#include "engine/core/frame_stats.hpp"

#include <gtest/gtest.h>

namespace {

// 100 frames of 1..100 ms CPU, each 1/50 s apart: nearest-rank quantiles,
// the count over 4 ms and the rate.
TEST(FrameStats, SummarisesQuantilesTheSlowFramesAndTheRate) {
    engine::FrameStats stats(0);
    for (int i = 100; i >= 1; --i) stats.Add(i * 1e-3, 0.02);
    const engine::FrameStatsSummary s = stats.Summary();
    EXPECT_EQ(s.frames, 100);
    EXPECT_NEAR(s.cpuMedianMs, 50, 1e-3);
    EXPECT_NEAR(s.cpuP90Ms, 90, 1e-3);
    EXPECT_NEAR(s.cpuP99Ms, 99, 1e-3);
    EXPECT_NEAR(s.cpuMaxMs, 100, 1e-3);
    EXPECT_NEAR(s.cpuMeanMs, 50.5, 1e-3);
    EXPECT_EQ(s.framesOver4Ms, 96);
    EXPECT_NEAR(s.fps, 50, 1e-3);
    EXPECT_NEAR(s.seconds, 2, 1e-4);
}

TEST(FrameStats, StartUpFramesAreLeftOutAndNothingMeasuredIsAllZero) {
    engine::FrameStats stats(3);
    EXPECT_EQ(stats.Summary().frames, 0);
    EXPECT_EQ(stats.Summary().cpuMaxMs, 0);
    for (int i = 0; i < 10; ++i) stats.Mark();
    // Ten marks close nine frames; the first three are start-up.
    EXPECT_EQ(stats.Summary().frames, 6);
}

}  // namespace
