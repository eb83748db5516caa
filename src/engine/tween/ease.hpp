// Easing curves for tweens: map a tween's linear progress t in [0, 1] to the
// eased progress. Back eases overshoot by 1.70158 (about 10 %); the elastic
// ease rings with a period of 0.3 of the tween. Every ease maps 0 to 0 and
// 1 to 1 exactly, so a finished tween always lands on its end value.
#pragma once

#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InBack,
    OutBack,
    InOutBack,
    OutElastic,
};

// The ease of a tween that sets none: a soft stop, so plain moves and
// scrolls decelerate into place instead of halting abruptly.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float EvaluateEase(Ease ease, float t);

// Names as template and scene files write them ("Linear", "OutBack", ...);
// false for an unknown name (out is left untouched).
bool ParseEase(std::string_view name, Ease& out);
std::string_view EaseName(Ease ease);

}  // namespace engine
