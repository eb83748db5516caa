/*
 * Holds one xoshiro256** state behind a mutex and turns its 64-bit output into whole numbers and
 * floats. Value and the whole-number Range both draw through NextBits, which takes the lock, so
 * they must not hold that non-recursive mutex themselves. A seeded replay depends on the order and
 * the number of draws, so an added or dropped draw shifts every later result.
 */
#include "common/random.hpp"

#include <mutex>

namespace common {
namespace {

// xoshiro256** seeded through splitmix64.
struct Generator {
    std::uint64_t s[4]{};
    std::mutex mutex;

    static std::uint64_t SplitMix(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    void Seed(std::uint64_t seed) {
        // SplitMix advances its argument by reference, so the four words differ; xoshiro cannot
        // leave an all-zero state.
        for (auto& word : s) word = SplitMix(seed);
    }
    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};

Generator& Gen() {
    // The initialiser runs once, even with concurrent first calls, so a fixed seed is in place
    // before the first draw.
    static Generator* g = [] {
        static Generator init;
        init.Seed(0x5eedULL);
        return &init;
    }();
    return *g;
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    std::lock_guard lock(Gen().mutex);
    Gen().Seed(seed);
}

std::uint64_t Random::NextBits() {
    std::lock_guard lock(Gen().mutex);
    return Gen().Next();
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first because the difference can overflow int: -2000000000 to 2000000000 spans
    // 4000000000.
    const std::uint64_t span = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // For span 10 the limit ends in ...610 while the largest draw ends in ...615, so the top six
    // values are drawn again.
    std::uint64_t bits;
    do bits = NextBits();
    while (bits >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(bits % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
    const std::uint64_t bits = NextBits() >> 40;
    return static_cast<float>(static_cast<double>(bits) / 16777215.0);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace common
