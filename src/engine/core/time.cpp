#include "engine/core/time.hpp"

#include <chrono>
#include <cmath>

namespace engine {
namespace {

double SystemWallClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

double Time::DeviceClock() {
    if (s_stepped) return s_steppedStart + s_realTime;
    return s_wallClock ? s_wallClock() : SystemWallClock();
}

void Time::SetStepped(bool stepped) {
    // Whole seconds: the start's fraction would move every refill moment by
    // a different part of a second in each run.
    if (stepped && !s_stepped)
        s_steppedStart = std::floor(s_wallClock ? s_wallClock() : SystemWallClock()) - s_realTime;
    s_stepped = stepped;
}

void Time::SetWallClock(std::function<double()> clock) { s_wallClock = std::move(clock); }

void Time::BeginFrame(float realDelta) {
    ++s_frame;
    s_unscaledDelta = realDelta;
    s_delta = realDelta * s_timeScale;
    s_realTime += realDelta;
    s_gameTime += s_delta;
}

void Time::Reset() {
    s_delta = 0;
    s_unscaledDelta = 0;
    s_gameTime = 0;
    s_realTime = 0;
    s_frame = -1;
    s_timeScale = 1;
    s_targetFrameRate = 60;
    s_stepped = false;
    s_steppedStart = 0;
}

}  // namespace engine
