// The camera sizing rule: the orthographic half-height that keeps the visible
// width at 2 x 9.6 x 9 / 16 = 10.8 units on every screen shape, enough for
// the board's 10.78 units from the outer edge of the leftmost cell to that of
// the rightmost.
#pragma once

namespace play {

inline constexpr float DefaultScreenRatio = 1.7777778f;  // 16 / 9
inline constexpr float DefaultFieldOfView = 9.6f;

// ratio = height / width of the screen.
inline float OrthographicSizeFor(float ratio, float defaultFieldOfView = DefaultFieldOfView) {
    return ratio / DefaultScreenRatio * defaultFieldOfView;
}

}  // namespace play
