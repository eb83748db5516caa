#include "engine/core/frame_stats.hpp"

#include "common/test_folder.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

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

// The slowest frames are kept, slowest first, with the notes made during
// them; faster frames drop out, and notes do not leak into later frames.
TEST(FrameStats, KeepsTheSlowestFramesWithWhatHappenedInThem) {
    engine::FrameStats stats(2);
    stats.MakeCurrent();
    for (int i = 0; i < 40; ++i) {
        if (i == 7) {
            engine::FrameNote("scene-load");
            engine::FrameNote("scene-load");
            engine::FrameNote("big-redraw");
        }
        stats.Add(i == 7 ? 9e-3 : i * 1e-4, 0.016);
    }
    const auto slow = stats.SlowFrames();
    ASSERT_EQ(slow.size(), static_cast<std::size_t>(engine::FrameStats::kSlowFrames));
    EXPECT_EQ(slow[0].frame, 9);  // the eighth counted frame, after two skipped
    EXPECT_NEAR(slow[0].cpuMs, 9, 1e-3);
    ASSERT_EQ(slow[0].notes.size(), 2u);
    EXPECT_STREQ(slow[0].notes[0], "scene-load");
    EXPECT_STREQ(slow[0].notes[1], "big-redraw");
    for (std::size_t i = 1; i < slow.size(); ++i) {
        EXPECT_LE(slow[i].cpuMs, slow[i - 1].cpuMs);
        EXPECT_TRUE(slow[i].notes.empty());
        EXPECT_GE(slow[i].cpuMs, 16 * 0.1f - 1e-4f);  // frames 0..15 are the fastest
    }

    const std::string path = (testing_support::FreshTestFolder("vexel-frame-stats") / "stats.txt").string();
    ASSERT_TRUE(stats.WriteFile(path, "software"));
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nslow_frame 9 cpu_ms 9.000 "), std::string::npos) << text;
    EXPECT_NE(text.find(" notes scene-load,big-redraw\n"), std::string::npos) << text;
}

// Run in a child (see below): writes this process's peak to the named file.
TEST(FrameStats, PeakOfAStartedProcess) {
    const char* out = std::getenv("VEXEL_PEAK_OUT");
    if (!out) GTEST_SKIP() << "only run by the test below";
    std::ofstream(out) << engine::FrameStats::PeakResidentMb();
}

TEST(FrameStats, PeakMemoryIsTheProcessOwnNotThatOfTheProcessThatStartedIt) {
    // A parent holding 400 MB starts a small process: the child's peak must
    // not include the parent's pages.
    constexpr std::size_t kParentBytes = std::size_t{400} << 20;
    char* held = static_cast<char*>(std::malloc(kParentBytes));
    ASSERT_NE(held, nullptr);
    std::memset(held, 1, kParentBytes);
    EXPECT_GE(engine::FrameStats::PeakResidentMb(), 400.0);

    const std::string out = (testing_support::FreshTestFolder("frame-stats") / "peak").string();
    const pid_t child = fork();
    if (child == 0) {
        setenv("VEXEL_PEAK_OUT", out.c_str(), 1);
        execl("/proc/self/exe", "frame_stats_child", "--gtest_filter=FrameStats.PeakOfAStartedProcess",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::free(held);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    double childPeak = 0;
    std::ifstream(out) >> childPeak;
    EXPECT_GT(childPeak, 0.0);
    EXPECT_LT(childPeak, 300.0);
}

}  // namespace
