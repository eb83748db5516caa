/*
 * Sorts curve keys by time and blends linearly between the two around the asked time.
 */
#include "engine/particles/curve.hpp"

#include <algorithm>

namespace engine {

Curve::Curve(std::vector<CurveKey> keys) { SetKeys(std::move(keys)); }

void Curve::SetKeys(std::vector<CurveKey> keys) {
    // Stable, so keys sharing a time keep their given order and form a step; exactly at that time
    // the first one's value is returned.
    std::stable_sort(keys.begin(), keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    m_keys = std::move(keys);
}

float Curve::Evaluate(float t) const {
    if (m_keys.empty()) return 1.0f;
    if (t <= m_keys.front().time) return m_keys.front().value;
    if (t >= m_keys.back().time) return m_keys.back().value;
    for (std::size_t i = 1; i < m_keys.size(); ++i) {
        const CurveKey& b = m_keys[i];
        if (t > b.time) continue;
        const CurveKey& a = m_keys[i - 1];
        const float span = b.time - a.time;
        // Between keys (0, 0) and (1, 2), t = 0.25 gives u = 0.25 and the value 0.5.
        const float u = span > 0 ? (t - a.time) / span : 1.0f;
        return a.value + (b.value - a.value) * u;
    }
    return m_keys.back().value;
}

}  // namespace engine
