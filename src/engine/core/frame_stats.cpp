#include "engine/core/frame_stats.hpp"

#include "common/log.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

// The value below which `q` of the sorted samples lie (nearest rank).
double Quantile(const std::vector<float>& sorted, double q) {
    if (sorted.empty()) return 0;
    // With 5 samples and q 0.5 the rank is ceil(2.5) = 3, so index 2. The clamp keeps q = 0 from
    // giving rank 0 and wrapping below the first element.
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// Not owned. While it is null, FrameNote does nothing.
FrameStats* g_current = nullptr;

// True when a cost more CPU than b. As a heap order this puts the cheapest kept frame at the
// front, and as a sort order it puts the slowest first.
bool Faster(const FrameStats::SlowFrame& a, const FrameStats::SlowFrame& b) { return a.cpuMs > b.cpuMs; }

// Indexed by FramePhase, so the names must follow the enum's order; the assert below checks only
// their number.
const char* const kPhaseNames[] = {"input", "update", "render", "present", "audio", "end"};
static_assert(sizeof kPhaseNames / sizeof kPhaseNames[0] == static_cast<std::size_t>(FramePhase::Count));

}  // namespace

void FrameNote(const char* what) {
    if (g_current) g_current->Note(what);
}

FrameStats::~FrameStats() {
    // Another instance may have been made current since, and that one must stay reachable.
    if (g_current == this) g_current = nullptr;
}

void FrameStats::MakeCurrent() { g_current = this; }

void FrameStats::Note(const char* what) {
    // Compares addresses, not text, and keeps the pointer until the report is written.
    for (const char* n : m_frame.notes)
        if (n == what) return;
    m_frame.notes.push_back(what);
}

void FrameStats::EndPhase(FramePhase phase) {
    const double now = ThreadCpuSeconds();
    // Adds rather than assigns, so a phase that ends twice in a frame gets both parts.
    m_frame.phaseMs[static_cast<int>(phase)] += static_cast<float>((now - m_phaseStart) * 1e3);
    m_phaseStart = now;
}

std::vector<FrameStats::SlowFrame> FrameStats::SlowFrames() const {
    std::vector<SlowFrame> out = m_slow;
    std::sort(out.begin(), out.end(), Faster);
    return out;
}

#ifdef __EMSCRIPTEN__
// A page has one thread and no CPU clock (asking for one fails): its wall
// clock stands in for both.
constexpr clockid_t kThreadCpuClock = CLOCK_MONOTONIC;
constexpr clockid_t kProcessCpuClock = CLOCK_MONOTONIC;
#else
constexpr clockid_t kThreadCpuClock = CLOCK_THREAD_CPUTIME_ID;
constexpr clockid_t kProcessCpuClock = CLOCK_PROCESS_CPUTIME_ID;
#endif

double FrameStats::ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(kThreadCpuClock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double FrameStats::ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(kProcessCpuClock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double FrameStats::WallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double FrameStats::PeakResidentMb() {
    // The kernel's own high-water mark of this process. ru_maxrss would not
    // do: a process forked from a large one (a test runner, a shell holding a
    // big build) starts with the parent's peak, and keeps it.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long long kilobytes = -1;
    while (kilobytes < 0 && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %lld kB", &kilobytes) != 1) kilobytes = -1;
    std::fclose(status);
    return kilobytes > 0 ? static_cast<double>(kilobytes) / 1024.0 : 0;
}

void FrameStats::Mark() {
    double cpu = ProcessCpuSeconds(), wall = WallSeconds(), thread = ThreadCpuSeconds();
#ifdef __EMSCRIPTEN__
    // The page's stand-in clock runs on while it waits for the next
    // animation frame: that wait, from the last phase's end to now, is
    // idle, not the frame's work.
    if (m_marks > 0) m_idleSeconds += thread - m_phaseStart;
    m_phaseStart = thread;
    cpu -= m_idleSeconds;
    thread -= m_idleSeconds;
#endif
    if (m_marks > m_skip) {
        m_frame.mainMs = static_cast<float>((thread - m_lastThread) * 1e3);
        Add(cpu - m_lastCpu, wall - m_lastWall);
    }
    ++m_marks;
    m_lastCpu = cpu;
    m_lastWall = wall;
    m_lastThread = thread;
#ifndef __EMSCRIPTEN__
    m_phaseStart = thread;
#endif
    // What happened before the first counted frame is not reported.
    m_frame = SlowFrame{};
}

void FrameStats::Add(double cpuSeconds, double wallSeconds) {
    m_cpu.push_back(static_cast<float>(cpuSeconds));
    m_wall.push_back(static_cast<float>(wallSeconds));
    // Frames are numbered from the first one run, start-up included.
    m_frame.frame = static_cast<std::int64_t>(m_cpu.size()) - 1 + m_skip;
    m_frame.cpuMs = static_cast<float>(cpuSeconds * 1e3);
    // Keeps the kSlowFrames costliest frames without storing or sorting all of them. Once full, a
    // frame must beat the cheapest one kept; on a tie the earlier frame stays.
    if (m_slow.size() < static_cast<std::size_t>(kSlowFrames)) {
        m_slow.push_back(m_frame);
        std::push_heap(m_slow.begin(), m_slow.end(), Faster);
    } else if (m_frame.cpuMs > m_slow.front().cpuMs) {
        // pop_heap moves the cheapest frame to the back, where it is overwritten, and push_heap
        // then restores the heap order.
        std::pop_heap(m_slow.begin(), m_slow.end(), Faster);
        m_slow.back() = m_frame;
        std::push_heap(m_slow.begin(), m_slow.end(), Faster);
    }
    m_frame = SlowFrame{};
}

void FrameStats::AddRedrawn(std::int64_t pixels) {
    // Counted over the same frames as the times.
    m_frame.redrawn = pixels;
    // The count goes up even when the pixels are unknown, so it stays in step with the frames if
    // this is called once for each. With m_skip at 60, the 61st call is the first one kept, which
    // is frame 60.
    if (m_redrawnMarks++ < m_skip || pixels < 0) return;
    m_redrawn.push_back(pixels);
}

FrameStatsSummary FrameStats::Summary() const {
    FrameStatsSummary s;
    s.frames = static_cast<std::int64_t>(m_cpu.size());
    // Leaves the summary at zeros; the means and cpu.back() below need at least one sample.
    if (m_cpu.empty()) return s;
    double cpuTotal = 0, wallTotal = 0;
    for (float c : m_cpu) cpuTotal += c;
    for (float w : m_wall) wallTotal += w;
    // Sorted copies, because the members stay in frame order.
    std::vector<float> cpu = m_cpu, wall = m_wall;
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    s.seconds = wallTotal;
    s.fps = wallTotal > 0 ? static_cast<double>(s.frames) / wallTotal : 0;
    s.cpuMeanMs = cpuTotal / static_cast<double>(s.frames) * 1e3;
    s.cpuMedianMs = Quantile(cpu, 0.5) * 1e3;
    s.cpuP90Ms = Quantile(cpu, 0.9) * 1e3;
    s.cpuP99Ms = Quantile(cpu, 0.99) * 1e3;
    s.cpuMaxMs = cpu.back() * 1e3;
    // Samples are in seconds, and one equal to the limit is not counted as over it.
    s.framesOver4Ms = cpu.end() - std::upper_bound(cpu.begin(), cpu.end(), 0.004f);
    s.wallP99Ms = Quantile(wall, 0.99) * 1e3;
    if (!m_redrawn.empty()) {
        std::vector<std::int64_t> px = m_redrawn;
        std::sort(px.begin(), px.end());
        // The same nearest-rank rule as Quantile, on whole pixel counts.
        const auto at = [&](double q) {
            const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(px.size())));
            return px[std::clamp<std::size_t>(rank, 1, px.size()) - 1];
        };
        s.hasRedrawn = true;
        s.redrawnMedian = at(0.5);
        s.redrawnP99 = at(0.99);
        s.redrawnMax = px.back();
    }
    return s;
}

bool FrameStats::WriteFile(const std::string& path, const std::string& renderer) const {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        common::LogError("cannot write the frame statistics to " + path);
        return false;
    }
    const FrameStatsSummary s = Summary();
    std::fprintf(f,
                 "frames %lld\nseconds %.3f\nfps %.2f\ncpu_mean_ms %.3f\ncpu_median_ms %.3f\ncpu_p90_ms %.3f\n"
                 "cpu_p99_ms %.3f\ncpu_max_ms %.3f\nframes_over_4ms %lld\nwall_p99_ms %.3f\n"
                 "peak_resident_mb %.1f\nrenderer %s\n",
                 static_cast<long long>(s.frames), s.seconds, s.fps, s.cpuMeanMs, s.cpuMedianMs, s.cpuP90Ms,
                 s.cpuP99Ms, s.cpuMaxMs, static_cast<long long>(s.framesOver4Ms), s.wallP99Ms, PeakResidentMb(),
                 renderer.c_str());
    if (s.hasRedrawn)
        std::fprintf(f, "redrawn_px_median %lld\nredrawn_px_p99 %lld\nredrawn_px_max %lld\n",
                     static_cast<long long>(s.redrawnMedian), static_cast<long long>(s.redrawnP99),
                     static_cast<long long>(s.redrawnMax));
    for (const SlowFrame& slow : SlowFrames()) {
        // With main_ms 5.100 and phases adding up to 5.080, between is 0.020. The clamps below
        // stop small differences between clock readings from printing as negative times.
        float phases = 0;
        for (float p : slow.phaseMs) phases += p;
        std::fprintf(f, "slow_frame %lld cpu_ms %.3f main_ms %.3f", static_cast<long long>(slow.frame), slow.cpuMs,
                     slow.mainMs);
        for (int p = 0; p < static_cast<int>(FramePhase::Count); ++p)
            std::fprintf(f, " %s %.3f", kPhaseNames[p], slow.phaseMs[p]);
        // The main thread between phases (the pacing sleep's wake-up) and
        // every other thread.
        std::fprintf(f, " between %.3f other %.3f redrawn_px %lld notes ", std::max(0.0f, slow.mainMs - phases),
                     std::max(0.0f, slow.cpuMs - slow.mainMs), static_cast<long long>(slow.redrawn));
        if (slow.notes.empty()) std::fputs("-", f);
        for (std::size_t i = 0; i < slow.notes.size(); ++i) std::fprintf(f, "%s%s", i ? "," : "", slow.notes[i]);
        std::fputs("\n", f);
    }
    // Output is buffered, so a failed write, such as on a full disk, may first show when closing
    // flushes it.
    const bool ok = std::fclose(f) == 0;
    if (!ok) common::LogError("cannot finish the frame statistics file " + path);
    else common::LogInfo("frame statistics written to " + path);
    return ok;
}

}  // namespace engine
