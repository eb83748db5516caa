/*
 * Keeps real time and scaled game time side by side; Reset leaves the count at -1, so the first
 * BeginFrame makes it 0.
 */
#include "engine/core/time.hpp"

namespace engine {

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
}

}  // namespace engine
