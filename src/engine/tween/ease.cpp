/*
 * Computes eased progress from linear progress and converts eases to and from their names.
 * EvaluateEase pins both ends, then picks a formula; the longer ones have their own helpers, which
 * rely on that pinning and expect t between 0 and 1. A new ease needs both a case in the switch
 * and a row in kNames.
 */
#include "engine/tween/ease.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {
namespace {

constexpr float kBackOvershoot = 1.70158f;
// The in-out back ease scales the overshoot so each half overshoots as much
// as the one-sided eases do.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;
constexpr float kElasticPeriod = 0.3f;
constexpr float kPi = std::numbers::pi_v<float>;

constexpr std::array<std::pair<Ease, std::string_view>, 11> kNames{{
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::OutElastic, "OutElastic"},
}};

// Negative until t = 1.70158 / 2.70158, about 0.63, with its lowest point near -0.1 at t = 0.42.
float InBack(float t) { return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot); }

float OutBack(float t) {
    const float u = t - 1;
    // InBack mirrored, 1 - InBack(1 - t), so the overshoot comes at the end, peaking near 1.1.
    return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
}

float InOutBack(float t) {
    const float s = kBackInOutOvershoot;
    if (t < 0.5f) {
        const float u = 2 * t;
        return 0.5f * (u * u * ((s + 1) * u - s));
    }
    // u runs from -1 to 0 here. Both halves give 0.5 at t = 0.5, so the curve has no jump.
    const float u = 2 * t - 2;
    return 0.5f * (u * u * ((s + 1) * u + s) + 2);
}

float OutElastic(float t) {
    // A quarter period puts the sine at -1 for t = 0, so the curve starts at -1 + 1 = 0. At t = 1
    // the formula gives about 1.0005, which the pinning hides.
    constexpr float shift = kElasticPeriod / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - shift) * (2 * kPi) / kElasticPeriod) + 1;
}

}  // namespace

float EvaluateEase(Ease ease, float t) {
    // Pin the ends: the formulas are only approximately 0 and 1 there, and a
    // finished move must land exactly on its target.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InBack: return InBack(t);
        case Ease::OutBack: return OutBack(t);
        case Ease::InOutBack: return InOutBack(t);
        case Ease::OutElastic: return OutElastic(t);
    }
    // Reached only by a value outside the enum, which then moves linearly.
    return t;
}

bool ParseEase(std::string_view name, Ease& out) {
    for (const auto& [ease, text] : kNames) {
        if (text == name) {
            out = ease;
            return true;
        }
    }
    return false;
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view EaseName(Ease ease) {
    for (const auto& [e, text] : kNames) {
        if (e == ease) return text;
    }
    return "Linear";
}

}  // namespace engine
