// The engine clock. Game code reads time only from here (and from the frame's
// delta), so a headless run that steps a fixed 1/60 s replays exactly: in
// headless mode even the "real" clock advances by the fixed step.
//
//   DeltaTime()         game seconds of this frame (scaled by TimeScale)
//   UnscaledDeltaTime() real seconds of this frame
//   GameTime()          game seconds since start-up
//   RealTime()          real seconds since start-up (realtimeSinceStartup)
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class Time {
public:
    static float DeltaTime() { return s_delta; }
    static float UnscaledDeltaTime() { return s_unscaledDelta; }
    static double GameTime() { return s_gameTime; }
    static double RealTime() { return s_realTime; }
    // Frames started since start-up; the first frame is frame 0.
    static std::int64_t FrameCount() { return s_frame; }

    static float TimeScale() { return s_timeScale; }
    static void SetTimeScale(float scale) { s_timeScale = scale < 0 ? 0 : scale; }

    // Frames per second the windowed loop paces to (60 unless set; <= 0 runs
    // unpaced). Headless runs ignore it and always step 1/60 s.
    static int TargetFrameRate() { return s_targetFrameRate; }
    static void SetTargetFrameRate(int fps) { s_targetFrameRate = fps; }

    static constexpr float kFixedStep = 1.0f / 60.0f;

    // The device's UTC clock, seconds since 1970. Windowed frames read the
    // wall clock, so a stall, a suspended laptop or a dragged window counts in
    // full (the frame's delta is clamped; this is not). Stepped runs
    // (headless, --fixed-step) count on from the wall clock at their start by
    // the stepped real time, so a replay sees the same seconds every run.
    static double DeviceClock();
    // Whether frames are stepped (the engine sets it from its configuration).
    static void SetStepped(bool stepped);
    // The wall clock DeviceClock reads; tests set their own (null: the system's).
    static void SetWallClock(std::function<double()> clock);

    // Called by the frame loop once per frame, before anything else runs.
    static void BeginFrame(float realDelta);
    // Back to zero (tests and a fresh engine).
    static void Reset();

private:
    static inline float s_delta = 0;
    static inline float s_unscaledDelta = 0;
    static inline double s_gameTime = 0;
    static inline double s_realTime = 0;
    static inline std::int64_t s_frame = -1;
    static inline float s_timeScale = 1;
    static inline int s_targetFrameRate = 60;
    static inline bool s_stepped = false;
    static inline double s_steppedStart = 0;  // wall clock when stepping began, less the real time then
    static inline std::function<double()> s_wallClock;
};

}  // namespace engine
