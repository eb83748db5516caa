// A piecewise linear curve over 0..1 (size over lifetime and similar): keys
// (time, value) sorted by time; outside the keys the end values hold. A curve
// with no keys is the constant 1.
#pragma once

#include <vector>

namespace engine {

struct CurveKey {
    float time = 0;
    float value = 1;
};

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys);
    static Curve Constant(float value) { return Curve({{0, value}}); }
    static Curve Line(float from, float to) { return Curve({{0, from}, {1, to}}); }

    void SetKeys(std::vector<CurveKey> keys);
    const std::vector<CurveKey>& Keys() const { return m_keys; }
    float Evaluate(float t) const;

private:
    std::vector<CurveKey> m_keys;
};

}  // namespace engine
