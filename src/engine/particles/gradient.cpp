/*
 * Turns a time into a colour by looking up two independent key lists. SetKeys clamps and sorts
 * both lists before storing them, and Sample relies on that order to find the pair of keys around
 * t. Evaluate runs Sample once for RGB and once for alpha, with the same mode, then joins the
 * results.
 */
#include "engine/particles/gradient.hpp"

#include <algorithm>

namespace engine {
namespace {

// Value of sorted keys at t: linear between neighbours (or the earlier key's
// value when fixed), end values held outside.
template <typename Key, typename Value, typename Get>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        // At exactly b.time the step has already happened: with keys at 0 and 0.5, t = 0.49 gives
        // the first value and t = 0.5 the second.
        if (mode == GradientMode::Fixed) return t < b.time ? get(a) : get(b);
        const float span = b.time - a.time;
        // Keys at 0.2 and 0.6 with t = 0.3 give u = 0.25, a quarter of the way to b.
        const float u = span > 0 ? (t - a.time) / span : 1.0f;
        return get(a) + (get(b) - get(a)) * u;
    }
    return get(keys.back());
}

}  // namespace

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    for (auto& k : colorKeys) k.time = std::clamp(k.time, 0.0f, 1.0f);
    for (auto& k : alphaKeys) k.time = std::clamp(k.time, 0.0f, 1.0f);
    // Stable, so keys sharing a time keep the caller's order and form a hard step: the blend
    // arrives at the first and leaves from the last.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    m_colorKeys = std::move(colorKeys);
    m_alphaKeys = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
    struct Rgb {
        float r, g, b;
        Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
        Rgb operator-(Rgb o) const { return {r - o.r, g - o.g, b - o.b}; }
        Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
    };
    const Rgb rgb = Sample(m_colorKeys, t, m_mode, Rgb{1, 1, 1},
                           [](const GradientColorKey& k) { return Rgb{k.color.r, k.color.g, k.color.b}; });
    const float alpha = Sample(m_alphaKeys, t, m_mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb.r, rgb.g, rgb.b, alpha};
}

}  // namespace engine
