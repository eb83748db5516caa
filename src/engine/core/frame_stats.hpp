// Per-frame cost as the engine sees it: for every frame, the process's CPU
// time (all threads) and the wall time from the start of that frame to the
// start of the next, so a frame's share of the pacing sleep and of the audio
// and worker threads is counted where it happens. Written at exit by
// `--stats FILE` as "key value" lines:
//
//   frames 10740                 frames counted (the first second is not)
//   seconds 179.0                wall time they covered
//   fps 60.00
//   cpu_mean_ms 0.412            process CPU per frame
//   cpu_median_ms 0.380
//   cpu_p90_ms 0.52
//   cpu_p99_ms 0.91
//   cpu_max_ms 2.40
//   frames_over_4ms 0
//   wall_p99_ms 16.9             time between frame starts
//   peak_resident_mb 41.2        the process's high-water mark
//   redrawn_px_median 0          pixels the software window redrew per
//   redrawn_px_p99 61440         frame (absent for other renderers)
//   redrawn_px_max 518400
//   renderer software
//
// followed by the slowest frames, slowest first, one line each, with where
// their CPU went (main thread by phase, and other threads) and what the
// frame did out of the ordinary (notes):
//
//   slow_frame 1234 cpu_ms 5.210 main_ms 5.100 input 0.010 update 0.300
//     render 4.600 present 0.120 audio 0.010 end 0.060 other 0.110
//     redrawn_px 518400 notes scene-load,full-redraw
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct FrameStatsSummary {
    std::int64_t frames = 0;
    double seconds = 0;
    double fps = 0;
    double cpuMeanMs = 0, cpuMedianMs = 0, cpuP90Ms = 0, cpuP99Ms = 0, cpuMaxMs = 0;
    std::int64_t framesOver4Ms = 0;
    double wallP99Ms = 0;
    bool hasRedrawn = false;
    std::int64_t redrawnMedian = 0, redrawnP99 = 0, redrawnMax = 0;
};

// Where a frame's main-thread CPU goes, in the order a frame runs them.
enum class FramePhase { Input, Update, Render, Present, Audio, End, Count };

// Marks something unusual in the current frame ("scene-load", "tint-build")
// for the slow-frame report: a name with static lifetime. Costs nothing when
// no statistics are kept.
void FrameNote(const char* what);

class FrameStats {
public:
    static constexpr int kSlowFrames = 24;
    struct SlowFrame {
        std::int64_t frame = 0;
        float cpuMs = 0, mainMs = 0;
        float phaseMs[static_cast<int>(FramePhase::Count)] = {};
        std::int64_t redrawn = -1;
        std::vector<const char*> notes;
    };

    // Frames before `skipFrames` (start-up, the first scene load) are not counted.
    explicit FrameStats(int skipFrames = 60) : m_skip(skipFrames) {}
    ~FrameStats();
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    // Called at the start of every frame, and once more at exit.
    void Mark();
    // The main thread finished `phase` of the current frame (its CPU since
    // the last phase end or Mark is counted to it).
    void EndPhase(FramePhase phase);
    // Notes for the current frame; FrameNote reaches the statistics that
    // were last made current.
    void Note(const char* what);
    void MakeCurrent();
    // Adds one frame's measured cost directly (tests, other clocks).
    void Add(double cpuSeconds, double wallSeconds);
    // The pixels the renderer redrew for the frame just drawn (< 0: unknown).
    void AddRedrawn(std::int64_t pixels);

    FrameStatsSummary Summary() const;
    // The slowest frames measured by Mark, slowest first.
    std::vector<SlowFrame> SlowFrames() const;
    // The summary above plus the peak resident memory and the renderer's name.
    bool WriteFile(const std::string& path, const std::string& renderer) const;

    // Process CPU seconds (all threads) and a monotonic wall clock.
    static double ProcessCpuSeconds();
    static double ThreadCpuSeconds();
    static double WallSeconds();
    // The process's peak resident set in megabytes (0 when unknown).
    static double PeakResidentMb();

private:
    int m_skip;
    int m_marks = 0;
    double m_lastCpu = 0, m_lastWall = 0;
    double m_lastThread = 0, m_phaseStart = 0;
    double m_idleSeconds = 0;  // a page's waits between frames (see Mark)
    SlowFrame m_frame;                 // the frame being measured
    std::vector<SlowFrame> m_slow;     // a min-heap on cpuMs
    std::vector<float> m_cpu;   // seconds per frame
    std::vector<float> m_wall;
    std::vector<std::int64_t> m_redrawn;
    int m_redrawnMarks = 0;
};

}  // namespace engine
