// The shared random generator. One seedable stream for the whole game so that
// a seed replays a run exactly. Whole-number ranges exclude the upper bound;
// float ranges include it. The arithmetic is our own (not <random>'s
// distributions) so the same seed gives the same draws on every platform.
#pragma once

#include <cstdint>

namespace common {

class Random {
public:
    static void Seed(std::uint64_t seed);

    // [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // [0, 1].
    static float Value();

    static std::uint64_t NextBits();
};

}  // namespace common
