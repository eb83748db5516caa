#include "engine/render/software_canvas.hpp"

#include "common/log.hpp"
#include "engine/core/frame_stats.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Eight pixels at a time where the machine has AVX2 (asked at run time).
#if defined(__x86_64__) && defined(__GNUC__)
#define VEXEL_WIDE_VECTORS 1
#include <immintrin.h>
#endif

namespace engine {
namespace {

inline std::uint32_t Mul8(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Premultiplied source over destination.
inline std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t sa = src >> 24;
    if (sa == 255) return src;
    const std::uint32_t inv = 255 - sa;
    const std::uint32_t rb = (dst & 0x00FF00FFu) * inv + 0x00800080u;
    const std::uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
    const std::uint32_t rb2 = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag2 = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return src + (rb2 | ag2);
}

struct Tint {
    std::uint32_t r, g, b, a;  // 0..255, colour already multiplied by alpha
    bool white;
};

Tint MakeTint(const Color& c) {
    const Color k = c.Clamped();
    const auto to8 = [](float f) { return static_cast<std::uint32_t>(std::lround(f * 255.0f)); };
    Tint t{to8(k.r * k.a), to8(k.g * k.a), to8(k.b * k.a), to8(k.a), false};
    t.white = t.r == 255 && t.g == 255 && t.b == 255 && t.a == 255;
    return t;
}

inline std::uint32_t Apply(std::uint32_t texel, const Tint& t) {
    if (t.white) return texel;
    // Texel is premultiplied; the tint is premultiplied too: channel-wise product.
    const std::uint32_t a = Mul8(texel >> 24, t.a);
    const std::uint32_t r = Mul8((texel >> 16) & 255, t.r);
    const std::uint32_t g = Mul8((texel >> 8) & 255, t.g);
    const std::uint32_t b = Mul8(texel & 255, t.b);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

Color LerpColor(const Color& a, const Color& b, float t) { return common::Lerp(a, b, t); }

#if defined(__SSE2__)
// Premultiplied `src` over `dst`, four pixels, rounded exactly as Over.
inline __m128i Over4(__m128i src, __m128i dst) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi32(255);
    const __m128i inv = _mm_sub_epi32(full, _mm_srli_epi32(src, 24));
    const __m128i inv2 = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));
    __m128i lo16 = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi32(inv2, inv2)), half);
    __m128i hi16 = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi32(inv2, inv2)), half);
    const __m128i k257 = _mm_set1_epi16(257);
    lo16 = _mm_mulhi_epu16(lo16, k257);  // (t + (t >> 8)) >> 8, exactly, for any 16-bit t
    hi16 = _mm_mulhi_epu16(hi16, k257);
    return _mm_add_epi32(src, _mm_packus_epi16(lo16, hi16));
}

// Four texels times a premultiplied tint (channel by channel), rounded
// exactly as Apply.
inline __m128i Apply4(__m128i texels, __m128i tint16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    __m128i lo16 = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(texels, zero), tint16), half);
    __m128i hi16 = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(texels, zero), tint16), half);
    const __m128i k257 = _mm_set1_epi16(257);
    lo16 = _mm_mulhi_epu16(lo16, k257);
    hi16 = _mm_mulhi_epu16(hi16, k257);
    return _mm_packus_epi16(lo16, hi16);
}
#endif

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Narrows [from, to) to the steps k where x + (k - base) * dx lies in
// [0, limit). The stepping is in whole fixed-point units, so these bounds
// are exact: a read inside them is inside the texture. An empty result is
// from >= to.
inline void InsideSteps(std::int64_t x, std::int64_t dx, std::int64_t limit, int base, int& from, int& to) {
    // Steps j = k - base, kept in [lo, hi).
    std::int64_t lo = static_cast<std::int64_t>(from) - base, hi = static_cast<std::int64_t>(to) - base;
    if (dx == 0) {
        if (x < 0 || x >= limit) hi = lo;
    } else if (dx > 0) {
        // x + j dx >= 0 from j >= ceil(-x / dx); x + j dx < limit up to j <= floor((limit - 1 - x) / dx).
        lo = std::max(lo, -FloorDiv(x, dx));
        hi = std::min(hi, FloorDiv(limit - 1 - x, dx) + 1);
    } else {
        // x - j d >= 0 up to j <= floor(x / d); x - j d < limit from j >= ceil((x - limit + 1) / d).
        const std::int64_t d = -dx;
        lo = std::max(lo, FloorDiv(x - limit, d) + 1);
        hi = std::min(hi, FloorDiv(x, d) + 1);
    }
    if (hi <= lo) {
        to = from;
        return;
    }
    from = static_cast<int>(base + lo);
    to = static_cast<int>(base + hi);
}

// The texels of a row read inside the texture, stepped in 16.16 fixed
// point: along one texture row, or (turned) along a slanted line. Passed by
// value, so the stepping stays in registers.
struct RowTexels {
    const std::uint32_t* line;
    std::int64_t u, du;
    const std::uint32_t* end;  // past the texture's last texel
    std::uint32_t operator()() {
        const std::uint32_t texel = line[u >> 16];
        u += du;
        return texel;
    }
};

struct TurnedTexels {
    const std::uint32_t* source;
    std::int64_t u, v, du, dv;
    int width;
    std::uint32_t operator()() {
        const std::uint32_t texel = source[static_cast<std::size_t>(v >> 16) * width + (u >> 16)];
        u += du;
        v += dv;
        return texel;
    }
};

// The same steps for a whole short row, its ends included: every read
// clamped into the texture, as the plain path reads.
struct ClampedRowTexels {
    const std::uint32_t* line;
    std::int64_t u, du;
    int width;
    std::uint32_t operator()() {
        const int tx = std::clamp(static_cast<int>(u >> 16), 0, width - 1);
        u += du;
        return line[tx];
    }
};

struct ClampedTurnedTexels {
    const std::uint32_t* source;
    std::int64_t u, v, du, dv;
    int width, height;
    std::uint32_t operator()() {
        const int tx = std::clamp(static_cast<int>(u >> 16), 0, width - 1);
        const int ty = std::clamp(static_cast<int>(v >> 16), 0, height - 1);
        u += du;
        v += dv;
        return source[static_cast<std::size_t>(ty) * width + tx];
    }
};

// The plain blend of the texels `fetch` returns over row[from..to): the
// reference the vector paths round exactly as.
template <typename Fetch>
[[gnu::always_inline]] inline void BlendTexelsOneByOne(std::uint32_t* row, int from, int to, const Tint& tint, bool white,
                                                       Fetch&& fetch) {
    for (int k = from; k < to; ++k) {
        const std::uint32_t texel = fetch();
        if ((texel >> 24) == 0) continue;
        const std::uint32_t src = white ? texel : Apply(texel, tint);
        row[k] = Over(src, row[k]);
    }
}

// Blends the texels `fetch` returns, one per pixel, over row[from..to).
// Clear texels leave the pixel; opaque ones (after the tint) replace it.
template <typename Fetch>
[[gnu::always_inline]] inline void BlendTexels(std::uint32_t* row, int from, int to, const Tint& tint, bool white, bool vectorised,
                        Fetch&& fetch) {
    if (from >= to) return;
    int k = from;
#if defined(__SSE2__)
    if (vectorised) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i opaque = _mm_set1_epi32(255);
        const __m128i tint16 = _mm_setr_epi16(static_cast<short>(tint.b), static_cast<short>(tint.g),
                                              static_cast<short>(tint.r), static_cast<short>(tint.a),
                                              static_cast<short>(tint.b), static_cast<short>(tint.g),
                                              static_cast<short>(tint.r), static_cast<short>(tint.a));
        for (; k + 4 <= to; k += 4) {
            // Fetched in order (the fetch steps along the row), then packed
            // in registers: a store-and-reload would stall the load.
            const std::uint32_t p0 = fetch(), p1 = fetch(), p2 = fetch(), p3 = fetch();
            const __m128i raw = _mm_setr_epi32(static_cast<int>(p0), static_cast<int>(p1), static_cast<int>(p2),
                                               static_cast<int>(p3));
            const __m128i alpha = _mm_srli_epi32(raw, 24);
            // Transparent texels leave the pixel as it is.
            const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
            const int clearMask = _mm_movemask_epi8(clear);
            if (clearMask == 0xFFFF) continue;
            const __m128i src = white ? raw : Apply4(raw, tint16);
            __m128i* at = reinterpret_cast<__m128i*>(row + k);
            if (clearMask == 0 &&
                _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(src, 24), opaque)) == 0xFFFF) {
                _mm_storeu_si128(at, src);  // opaque over anything is itself
                continue;
            }
            const __m128i dst = _mm_loadu_si128(at);
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(clear, dst), _mm_andnot_si128(clear, Over4(src, dst))));
        }
    }
#endif
    BlendTexelsOneByOne(row, k, to, tint, white, fetch);
}

// dst = one premultiplied colour over src, n pixels (dst may be src: a
// blend in place), four at a time where SSE2 is there and asked for.
inline void OverColour(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t colour, bool vectorised) {
    int k = 0;
#if defined(__SSE2__)
    if (vectorised) {
        const __m128i s4 = _mm_set1_epi32(static_cast<int>(colour));
        for (; k + 4 <= n; k += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k),
                             Over4(s4, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k))));
    }
#endif
    for (; k < n; ++k) dst[k] = Over(colour, src[k]);
}

// One premultiplied colour over row[from..to).
inline void BlendColour(std::uint32_t* row, int from, int to, std::uint32_t src, bool vectorised) {
    if ((src >> 24) == 255) {
        std::fill(row + from, row + to, src);
        return;
    }
    OverColour(row + from, row + from, to - from, src, vectorised);
}


#if VEXEL_WIDE_VECTORS
bool CpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Over4 and Apply4 eight pixels at a time (each 128-bit half as those do).
[[gnu::target("avx2")]] inline __m256i Over8(__m256i src, __m256i dst) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i k257 = _mm256_set1_epi16(257);
    const __m256i inv = _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(src, 24));
    const __m256i inv2 = _mm256_or_si256(inv, _mm256_slli_epi32(inv, 16));
    __m256i lo16 = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), _mm256_unpacklo_epi32(inv2, inv2)), half);
    __m256i hi16 = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), _mm256_unpackhi_epi32(inv2, inv2)), half);
    lo16 = _mm256_mulhi_epu16(lo16, k257);
    hi16 = _mm256_mulhi_epu16(hi16, k257);
    return _mm256_add_epi32(src, _mm256_packus_epi16(lo16, hi16));
}

[[gnu::target("avx2")]] inline __m256i Apply8(__m256i texels, __m256i tint16) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i k257 = _mm256_set1_epi16(257);
    __m256i lo16 = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(texels, zero), tint16), half);
    __m256i hi16 = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(texels, zero), tint16), half);
    lo16 = _mm256_mulhi_epu16(lo16, k257);
    hi16 = _mm256_mulhi_epu16(hi16, k257);
    return _mm256_packus_epi16(lo16, hi16);
}

// BlendTexels eight pixels at a time; the same bytes.
template <typename Fetch>
[[gnu::target("avx2")]] void BlendTexelsWide(std::uint32_t* row, int from, int to, const Tint& tint, bool white,
                                             Fetch fetch) {
    int k = from;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(255);
    const short b = static_cast<short>(tint.b), g = static_cast<short>(tint.g), r = static_cast<short>(tint.r),
                a = static_cast<short>(tint.a);
    const __m256i tint16 = _mm256_setr_epi16(b, g, r, a, b, g, r, a, b, g, r, a, b, g, r, a);
    // Along one texture row at up to two texels a pixel, the eight texels
    // lie among sixteen in a row: two loads and a pick, not eight reads.
    [[maybe_unused]] bool picks = false;
    [[maybe_unused]] __m256i steps = zero;
    if constexpr (std::is_same_v<Fetch, RowTexels>) {
        picks = fetch.du > 0 && fetch.du <= 0x20000 && fetch.u >= 0 && fetch.u + (to - from) * fetch.du < (std::int64_t{1} << 31);
        if (picks) {
            const int du = static_cast<int>(fetch.du);
            steps = _mm256_setr_epi32(0, du, 2 * du, 3 * du, 4 * du, 5 * du, 6 * du, 7 * du);
        }
    }
    for (; k + 8 <= to; k += 8) {
        __m256i raw;
        bool picked = false;
        if constexpr (std::is_same_v<Fetch, RowTexels>) {
            const int first = static_cast<int>(fetch.u >> 16);
            if (picks && fetch.line + first + 16 <= fetch.end) {
                const __m256i at = _mm256_srli_epi32(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(fetch.u)), steps), 16);
                const __m256i rel = _mm256_sub_epi32(at, _mm256_set1_epi32(first));
                const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fetch.line + first));
                const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fetch.line + first + 8));
                raw = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, rel), _mm256_permutevar8x32_epi32(hi, rel),
                                         _mm256_cmpgt_epi32(rel, _mm256_set1_epi32(7)));
                fetch.u += 8 * fetch.du;
                picked = true;
            }
        }
        if (!picked) {
            const std::uint32_t p0 = fetch(), p1 = fetch(), p2 = fetch(), p3 = fetch();
            const std::uint32_t p4 = fetch(), p5 = fetch(), p6 = fetch(), p7 = fetch();
            raw = _mm256_setr_epi32(static_cast<int>(p0), static_cast<int>(p1), static_cast<int>(p2),
                                    static_cast<int>(p3), static_cast<int>(p4), static_cast<int>(p5),
                                    static_cast<int>(p6), static_cast<int>(p7));
        }
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(raw, 24), zero);
        const int clearMask = _mm256_movemask_epi8(clear);
        if (clearMask == -1) continue;
        const __m256i src = white ? raw : Apply8(raw, tint16);
        __m256i* at = reinterpret_cast<__m256i*>(row + k);
        if (clearMask == 0 && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(src, 24), opaque)) == -1) {
            _mm256_storeu_si256(at, src);
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, _mm256_blendv_epi8(Over8(src, dst), dst, clear));
    }
    // The last one to seven pixels: one masked step, the missing lanes
    // clear (so left as they are) and never read or written.
    const int rest = to - k;
    if (rest <= 0) return;
    alignas(32) std::uint32_t last[8] = {};
    for (int i = 0; i < rest; ++i) last[i] = fetch();
    const __m256i raw = _mm256_load_si256(reinterpret_cast<const __m256i*>(last));
    const __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(raw, 24), zero);
    if (_mm256_movemask_epi8(clear) == -1) return;
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i src = white ? raw : Apply8(raw, tint16);
    int* at = reinterpret_cast<int*>(row + k);
    const __m256i dst = _mm256_maskload_epi32(at, lanes);
    _mm256_maskstore_epi32(at, lanes, _mm256_blendv_epi8(Over8(src, dst), dst, clear));
}

// OverColour eight pixels at a time; the same bytes.
[[gnu::target("avx2")]] void OverColourWide(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t colour) {
    int k = 0;
    const __m256i s8 = _mm256_set1_epi32(static_cast<int>(colour));
    for (; k + 8 <= n; k += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k),
                            Over8(s8, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k))));
    for (; k < n; ++k) dst[k] = Over(colour, src[k]);
}
#else
bool CpuHasAvx2() { return false; }
#endif


// Small textures drawn with a plain tint (bubbles in a handful of colours)
// are tinted once and kept: the per-pixel work becomes one blend. A tint is
// kept only once it is asked for again in a later frame, so a fade (a new
// tint every frame) never pays for tinting whole textures it draws a part
// of. Bounded in entries and bytes, so many distinct tints only cost the
// slow path, never memory.
class TintCache {
public:
    void NextFrame() { ++m_frame; }

    const std::uint32_t* Get(const Texture& tex, const Tint& tint) {
        if (tint.white || tex.StoredWidth() * tex.StoredHeight() > 256 * 256) return nullptr;
        const std::uint64_t key = (tex.Id() << 32) ^ (static_cast<std::uint64_t>(tint.r) << 24) ^
                                  (tint.g << 16) ^ (tint.b << 8) ^ tint.a;
        if (auto it = m_entries.find(key); it != m_entries.end() && it->second.texture == tex.Id()) {
            it->second.lastUse = ++m_clock;
            return it->second.pixels.data();
        }
        Candidate& seen = m_seen[(key ^ (key >> 29)) % kSeen];
        if (seen.key != key || seen.texture != tex.Id() || seen.frame == m_frame) {
            if (seen.key != key || seen.texture != tex.Id()) seen = {key, tex.Id(), m_frame};
            return nullptr;
        }
        FrameNote("tint-build");
        const std::size_t bytes = tex.Pixels().size() * sizeof(std::uint32_t);
        m_entries.erase(key);  // another texture's entry under the same key
        while (!m_entries.empty() && (m_entries.size() >= kMax || m_bytes + bytes > kMaxBytes)) {
            auto oldest = m_entries.begin();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
                if (it->second.lastUse < oldest->second.lastUse) oldest = it;
            m_bytes -= oldest->second.pixels.size() * sizeof(std::uint32_t);
            m_entries.erase(oldest);
        }
        Entry& slot = m_entries[key];
        slot.texture = tex.Id();
        slot.lastUse = ++m_clock;
        slot.pixels.resize(tex.Pixels().size());
        const std::uint32_t* from = tex.Pixels().data();
        std::uint32_t* to = slot.pixels.data();
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i tint16 = _mm_setr_epi16(static_cast<short>(tint.b), static_cast<short>(tint.g),
                                              static_cast<short>(tint.r), static_cast<short>(tint.a),
                                              static_cast<short>(tint.b), static_cast<short>(tint.g),
                                              static_cast<short>(tint.r), static_cast<short>(tint.a));
        for (; i + 4 <= slot.pixels.size(); i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                             Apply4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), tint16));
#endif
        for (; i < slot.pixels.size(); ++i) to[i] = Apply(from[i], tint);
        m_bytes += bytes;
        return slot.pixels.data();
    }

private:
    struct Entry {
        std::uint64_t texture = 0;
        std::uint64_t lastUse = 0;
        std::vector<std::uint32_t> pixels;
    };
    struct Candidate {
        std::uint64_t key = 0;
        std::uint64_t texture = ~0ull;
        std::uint64_t frame = 0;
    };
    static constexpr std::size_t kMax = 48;
    static constexpr std::size_t kMaxBytes = 3u << 20;
    static constexpr std::size_t kSeen = 64;
    std::unordered_map<std::uint64_t, Entry> m_entries;  // by key
    Candidate m_seen[kSeen];
    std::size_t m_bytes = 0;
    std::uint64_t m_clock = 0;
    std::uint64_t m_frame = 0;
};

TintCache& Tints() {
    static TintCache cache;
    return cache;
}

// Which blocks of 8 x 8 texels of a texture are wholly opaque, and which
// wholly clear, worked out on first asking and kept for the textures asked
// about most recently. (Textures never change their pixels.)
class OpacityCache {
public:
    static constexpr int kBlock = 8;
    static constexpr int kShift = 3;

    struct Entry {
        int blocksX = 0;
        bool anyClear = false;
        bool mostlyClear = false;  // at least half the blocks
        // Per block row, its runs of wholly clear blocks: pairs (first,
        // past the last) in clearRuns[runStart[row] .. runStart[row + 1]).
        std::vector<std::int32_t> clearRuns;
        std::vector<std::int32_t> runStart;
        // How many blocks are not wholly opaque in the blocks above and left
        // of each block corner ((blocksX + 1) per row).
        std::vector<std::int32_t> seeThrough;
        // How many blocks are not wholly clear in the blocks above and left
        // of each block corner ((blocksX + 1) per row), so any rectangle of
        // blocks is counted with four reads.
        std::vector<std::int32_t> shown;
        std::uint64_t lastUse = 0;

        // Whether every texel of the rectangle [x0, x1] x [y0, y1] is clear.
        bool Clear(int x0, int y0, int x1, int y1) const { return Count(shown, x0, y0, x1, y1) == 0; }
        // Whether every texel of the rectangle [x0, x1] x [y0, y1] is opaque.
        bool Opaque(int x0, int y0, int x1, int y1) const { return Count(seeThrough, x0, y0, x1, y1) == 0; }

    private:
        std::int32_t Count(const std::vector<std::int32_t>& sums, int x0, int y0, int x1, int y1) const {
            const std::size_t stride = static_cast<std::size_t>(blocksX) + 1;
            const std::size_t bx0 = static_cast<std::size_t>(x0 >> kShift), bx1 = static_cast<std::size_t>(x1 >> kShift) + 1;
            const std::size_t top = static_cast<std::size_t>(y0 >> kShift) * stride;
            const std::size_t bottom = (static_cast<std::size_t>(y1 >> kShift) + 1) * stride;
            return sums[bottom + bx1] - sums[bottom + bx0] - sums[top + bx1] + sums[top + bx0];
        }
    };

    // Entries given back so far: a reference from Find stays good while
    // this count stays the same.
    std::uint64_t Evictions() const { return m_evictions; }

    const Entry& Find(const Texture& tex) {
        ++m_clock;
        if (auto it = m_entries.find(tex.Id()); it != m_entries.end()) {
            it->second.lastUse = m_clock;
            return it->second;
        }
        if (m_entries.size() >= kMax) {
            auto oldest = m_entries.begin();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
                if (it->second.lastUse < oldest->second.lastUse) oldest = it;
            m_entries.erase(oldest);
            ++m_evictions;
        }
        const int tw = tex.StoredWidth(), th = tex.StoredHeight();
        Entry& e = m_entries[tex.Id()];
        e.lastUse = m_clock;
        e.blocksX = (tw + kBlock - 1) / kBlock;
        const int blocksY = (th + kBlock - 1) / kBlock;
        std::vector<std::uint8_t> opaque(static_cast<std::size_t>(e.blocksX) * blocksY, 1);
        std::vector<std::uint8_t> clear(static_cast<std::size_t>(e.blocksX) * blocksY, 1);
        // Per block, the AND and the OR of its texels: opaque when the AND's
        // alpha is 255, clear when the OR's is 0. Eight texels a step.
        const std::uint32_t* px = tex.Pixels().data();
        const int whole = tw / kBlock;  // blocks of a full eight texels per row
        std::vector<std::uint32_t> ands(static_cast<std::size_t>(e.blocksX)), ors(ands.size());
        for (int by = 0; by < blocksY; ++by) {
            std::fill(ands.begin(), ands.end(), ~0u);
            std::fill(ors.begin(), ors.end(), 0u);
            for (int y = by * kBlock; y < std::min(th, by * kBlock + kBlock); ++y) {
                const std::uint32_t* row = px + static_cast<std::size_t>(y) * tw;
                int bx = 0;
#if defined(__SSE2__)
                for (; bx < whole; ++bx) {
                    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + bx * kBlock));
                    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + bx * kBlock + 4));
                    __m128i and4 = _mm_and_si128(a, b), or4 = _mm_or_si128(a, b);
                    and4 = _mm_and_si128(and4, _mm_shuffle_epi32(and4, _MM_SHUFFLE(1, 0, 3, 2)));
                    or4 = _mm_or_si128(or4, _mm_shuffle_epi32(or4, _MM_SHUFFLE(1, 0, 3, 2)));
                    and4 = _mm_and_si128(and4, _mm_shuffle_epi32(and4, _MM_SHUFFLE(2, 3, 0, 1)));
                    or4 = _mm_or_si128(or4, _mm_shuffle_epi32(or4, _MM_SHUFFLE(2, 3, 0, 1)));
                    ands[bx] &= static_cast<std::uint32_t>(_mm_cvtsi128_si32(and4));
                    ors[bx] |= static_cast<std::uint32_t>(_mm_cvtsi128_si32(or4));
                }
#endif
                for (int x = bx * kBlock; x < tw; ++x) {
                    ands[x / kBlock] &= row[x];
                    ors[x / kBlock] |= row[x];
                }
            }
            const std::size_t first = static_cast<std::size_t>(by) * e.blocksX;
            for (int bx = 0; bx < e.blocksX; ++bx) {
                opaque[first + bx] = (ands[bx] >> 24) == 255;
                clear[first + bx] = (ors[bx] >> 24) == 0;
            }
        }
        const auto clearCount = std::count(clear.begin(), clear.end(), 1);
        e.anyClear = clearCount > 0;
        e.mostlyClear = clearCount * 2 >= static_cast<std::ptrdiff_t>(clear.size());
        e.runStart.assign(static_cast<std::size_t>(blocksY) + 1, 0);
        e.clearRuns.clear();
        for (int by = 0; by < blocksY; ++by) {
            e.runStart[static_cast<std::size_t>(by)] = static_cast<std::int32_t>(e.clearRuns.size());
            const std::uint8_t* row = clear.data() + static_cast<std::size_t>(by) * e.blocksX;
            for (int bx = 0; bx < e.blocksX;) {
                if (!row[bx]) {
                    ++bx;
                    continue;
                }
                const int first = bx;
                while (bx < e.blocksX && row[bx]) ++bx;
                e.clearRuns.push_back(first);
                e.clearRuns.push_back(bx);
            }
        }
        e.runStart[static_cast<std::size_t>(blocksY)] = static_cast<std::int32_t>(e.clearRuns.size());
        const std::size_t stride = static_cast<std::size_t>(e.blocksX) + 1;
        e.shown.assign(stride * (blocksY + 1), 0);
        e.seeThrough.assign(stride * (blocksY + 1), 0);
        for (int by = 0; by < blocksY; ++by)
            for (int bx = 0, shown = 0, seeThrough = 0; bx < e.blocksX; ++bx) {
                const std::size_t b = static_cast<std::size_t>(by) * e.blocksX + bx;
                shown += clear[b] ? 0 : 1;
                seeThrough += opaque[b] ? 0 : 1;
                e.shown[(by + 1) * stride + bx + 1] = e.shown[by * stride + bx + 1] + shown;
                e.seeThrough[(by + 1) * stride + bx + 1] = e.seeThrough[by * stride + bx + 1] + seeThrough;
            }
        return e;
    }

private:
    static constexpr std::size_t kMax = 256;
    std::unordered_map<std::uint64_t, Entry> m_entries;
    std::uint64_t m_clock = 0;
    std::uint64_t m_evictions = 0;
};

OpacityCache& Opacities() {
    static OpacityCache cache;
    return cache;
}

// Splits the pixels [from, to) of a row whose texel coordinates (16.16) are
// (u, v) at pixel `base` and step by (du, dv) into the runs that may show
// something, leaving out pixels that read only wholly clear blocks of the
// texture (a clear texel leaves its pixel as it is). A row that is not
// turned reads one block row, whose clear runs are turned into pixel
// ranges directly; a turned row is walked in stretches of kChunk pixels,
// for textures mostly clear (rings, glows). Every coordinate read must lie
// inside the texture. Without a block map, the whole range is one run.
class ShownRuns {
public:
    ShownRuns(const OpacityCache::Entry* blocks, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv,
              int base, int from, int to)
        : m_blocks(blocks), m_u(u), m_v(v), m_du(du), m_dv(dv), m_base(base), m_k(from), m_to(to) {
        if (!blocks || from >= to) {
            m_mode = Mode::Whole;
        } else if (dv == 0 && du != 0) {
            m_mode = Mode::AlongRow;
            const std::size_t row = static_cast<std::size_t>(v >> 16) >> OpacityCache::kShift;
            const int first = blocks->runStart[row] / 2, last = blocks->runStart[row + 1] / 2;
            if (first == last) m_mode = Mode::Whole;  // nothing clear in this block row
            // Runs in the order the row meets them.
            if (du > 0) {
                m_run = first;
                m_runEnd = last;
                m_step = 1;
            } else {
                m_run = last - 1;
                m_runEnd = first - 1;
                m_step = -1;
            }
        } else {
            m_mode = blocks->mostlyClear ? Mode::Chunks : Mode::Whole;
        }
    }

    // Whether the whole range is one run (Next gives it and nothing else).
    bool Whole() const { return m_mode == Mode::Whole; }

    // The next run [a, b); false when there is none.
    bool Next(int& a, int& b) {
        switch (m_mode) {
            case Mode::Whole:
                a = m_k;
                b = m_to;
                m_k = m_to;
                return a < b;
            case Mode::AlongRow: return NextAlongRow(a, b);
            case Mode::Chunks: break;
        }
        while (m_k < m_to && ClearChunk(m_k)) m_k += kChunk;
        if (m_k >= m_to) return false;
        a = m_k;
        while (m_k < m_to && !ClearChunk(m_k)) m_k += kChunk;
        b = std::min(m_k, m_to);
        return true;
    }

private:
    enum class Mode { Whole, AlongRow, Chunks };
    static constexpr int kChunk = 32;

    bool NextAlongRow(int& a, int& b) {
        while (m_k < m_to) {
            int clearFrom = m_to, clearTo = m_to;
            while (m_run != m_runEnd) {
                const int index = m_run;
                m_run += m_step;
                int ra = 0, rb = 0;
                RunPixels(index, ra, rb);
                if (rb <= m_k || ra >= rb) continue;  // behind us, or no pixel reads it
                clearFrom = std::max(ra, m_k);
                clearTo = std::min(rb, m_to);
                break;
            }
            const int shownFrom = m_k;
            m_k = std::max(clearFrom, clearTo);
            if (clearFrom > shownFrom) {
                a = shownFrom;
                b = std::min(clearFrom, m_to);
                return true;
            }
        }
        return false;
    }

    // The pixels k whose u lies in the clear run `index` of the row.
    void RunPixels(int index, int& ra, int& rb) const {
        const std::int64_t u0 = static_cast<std::int64_t>(m_blocks->clearRuns[static_cast<std::size_t>(index) * 2])
                                << (OpacityCache::kShift + 16);
        const std::int64_t u1 = static_cast<std::int64_t>(m_blocks->clearRuns[static_cast<std::size_t>(index) * 2 + 1])
                                << (OpacityCache::kShift + 16);
        if (m_du > 0) {  // u0 <= u + j du < u1
            ra = m_base - static_cast<int>(FloorDiv(m_u - u0, m_du));
            rb = m_base - static_cast<int>(FloorDiv(m_u - u1, m_du));
        } else {  // u0 <= u - j d < u1, d = -du
            const std::int64_t d = -m_du;
            ra = m_base + static_cast<int>(FloorDiv(m_u - u1, d)) + 1;
            rb = m_base + static_cast<int>(FloorDiv(m_u - u0, d)) + 1;
        }
    }

    bool ClearChunk(int a) const {
        const int n = std::min(kChunk, m_to - a);
        const std::int64_t ua = m_u + (a - m_base) * m_du, va = m_v + (a - m_base) * m_dv;
        const std::int64_t ub = ua + (n - 1) * m_du, vb = va + (n - 1) * m_dv;
        return m_blocks->Clear(static_cast<int>(std::min(ua, ub) >> 16), static_cast<int>(std::min(va, vb) >> 16),
                               static_cast<int>(std::max(ua, ub) >> 16), static_cast<int>(std::max(va, vb) >> 16));
    }

    const OpacityCache::Entry* m_blocks;  // null: one run, the whole range
    std::int64_t m_u, m_v, m_du, m_dv;
    int m_base, m_k, m_to;
    Mode m_mode = Mode::Whole;
    int m_run = 0, m_runEnd = 0, m_step = 1;  // clear runs still ahead (AlongRow)
};

}  // namespace

SoftwareCanvas::SoftwareCanvas(int width, int height) : m_width(width), m_height(height), m_wide(CpuHasAvx2()) {
    Resize(width, height);
}

void SoftwareCanvas::Resize(int width, int height) {
    m_width = width;
    m_height = height;
    m_own.assign(static_cast<std::size_t>(width) * height, 0xFF000000u);
    m_pixels = m_own.data();
    m_owns = true;
    ResetClip();
}

void SoftwareCanvas::DrawInto(std::uint32_t* pixels, int width, int height) {
    m_width = width;
    m_height = height;
    m_own.clear();
    m_own.shrink_to_fit();
    m_pixels = pixels;
    m_owns = false;
    std::fill_n(m_pixels, static_cast<std::size_t>(width) * height, 0xFF000000u);
    ResetClip();
}

void SoftwareCanvas::SetWideVectors(bool on) { m_wide = on && CpuHasAvx2(); }

bool SoftwareCanvas::HasWideVectors() { return CpuHasAvx2(); }

void SoftwareCanvas::SetClip(int x, int y, int w, int h) {
    m_clipX0 = std::clamp(x, 0, m_width);
    m_clipY0 = std::clamp(y, 0, m_height);
    m_clipX1 = std::clamp(x + w, m_clipX0, m_width);
    m_clipY1 = std::clamp(y + h, m_clipY0, m_height);
}

void SoftwareCanvas::ClearRect(Color clear) {
    const Tint t = MakeTint(Color{clear.r, clear.g, clear.b, 1});
    const std::uint32_t px = 0xFF000000u | (t.r << 16) | (t.g << 8) | t.b;
    for (int y = m_clipY0; y < m_clipY1; ++y) {
        std::uint32_t* row = m_pixels + static_cast<std::size_t>(y) * m_width;
        std::fill(row + m_clipX0, row + m_clipX1, px);
    }
}

void SoftwareCanvas::NextFrame() { Tints().NextFrame(); }

void SoftwareCanvas::Begin(Color clear) {
    NextFrame();
    const Tint t = MakeTint(Color{clear.r, clear.g, clear.b, 1});
    std::fill_n(m_pixels, static_cast<std::size_t>(m_width) * m_height, 0xFF000000u | (t.r << 16) | (t.g << 8) | t.b);
}

namespace {

// Which blends and reads a canvas uses for quads of one tint (gradients and
// pies always go pixel by pixel). Every path gives the same bytes.
enum class RowPath {
    kReference,   // one pixel at a time, every read clamped: what the others must equal
    kVector,      // reads unclamped where they stay inside the texture, clear blocks skipped,
                  // four pixels at a time where SSE2 is there (WebAssembly SIMD on the web)
    kWideVector,  // as kVector, eight pixels at a time (AVX2, asked at run time)
};

// How a quad's pixels are made, chosen once for the whole quad.
enum class QuadFill {
    kPlainColour,  // a one-texel texture under one tint: the same colour over every pixel
    kTexels,       // one tint: texels stepped along each row in 16.16 fixed point
    kPerPixel,     // a gradient or a pie: each pixel's texel, tint and cover from its own s and t
};

// The quad is a parallelogram: P = c0 + s*(c1-c0) + t*(c3-c0), s,t in [0,1).
// What s and t are at a pixel, stepped from the corner c0.
struct QuadMap {
    Vec2 origin;
    float sdx, sdy;  // s a pixel right, a pixel down
    float tdx, tdy;  // t a pixel right, a pixel down
};

// The pixels a quad may reach. Its columns are kept on the whole canvas
// (x0..x1: every row's texels are placed from x0) beside those the clip
// leaves (cx0..cx1), so a clip never moves a texel.
struct QuadExtent {
    int y0, y1;    // rows, cut to the clip
    int x0, x1;    // columns on the whole canvas
    int cx0, cx1;  // columns cut to the clip
};

// What the rows of a quad read and how they blend it.
struct QuadSampling {
    QuadFill fill;
    RowPath path;
    const std::uint32_t* texels;  // the texture's own (kPerPixel reads these)
    const std::uint32_t* source;  // what kTexels reads: the texels, or a copy already tinted
    int tw, th;                   // the texture's stored size
    float uBase, vBase;           // texel coordinates at s = 0, t = 0
    float uSpan, vSpan;           // and their change across the quad
    std::int64_t du, dv;          // kTexels: 16.16 texel steps a pixel right
    Tint tint;                    // of the v0 edge (kPerPixel works out a gradient's per pixel)
    bool white;                   // source needs no tint
    std::uint32_t colour;         // kPlainColour: the colour, ready to blend
    // kTexels on a vector path: the texture's clear blocks, where it has any
    // worth skipping.
    const OpacityCache::Entry* clearBlocks;
};

// The pixels of one row inside the quad, where 0 <= s < 1 and 0 <= t < 1,
// counted from the quad's first column x0.
struct RowSpan {
    float s, t;    // at the centre of the row's pixel in column x0
    int first;     // the row's first pixel inside the quad: its texel steps start there
    int from, to;  // the pixels drawn, cut to the clip
};

// Where along a row s (or t) is in [0, 1): from pixel `from` up to `to`
// (ceilings); or, not changing along the row, everywhere or nowhere.
struct UnitRange {
    float from, to;
    bool none;
};

UnitRange InsideUnit(float v, float dv) {
    if (dv == 0) return UnitRange{0, 0, v < 0 || v >= 1};
    float a = (0 - v) / dv, b = (1 - v) / dv;
    if (a > b) std::swap(a, b);
    return UnitRange{std::ceil(a), std::ceil(b), false};
}

// 1. The map from pixels to s and t; false for a quad with no area.
bool MapQuad(const QuadDesc& q, QuadMap& map) {
    const Vec2 o = q.corners[0];
    const Vec2 es = q.corners[1] - o;
    const Vec2 et = q.corners[3] - o;
    const float det = es.x * et.y - es.y * et.x;
    if (std::fabs(det) < 1e-6f) return false;
    // Inverse: s = (dx*et.y - dy*et.x)/det, t = (es.x*dy - es.y*dx)/det.
    map = QuadMap{o, et.y / det, -et.x / det, -es.y / det, es.x / det};
    return true;
}

// 2. The quad's bounding box on the canvas, cut to the clip [cx0, cx1) x
// [cy0, cy1); false when nothing of it is left.
bool ClipExtent(const QuadDesc& q, int canvasWidth, int cx0, int cy0, int cx1, int cy1,
                QuadExtent& e) {
    float minX = q.corners[0].x, maxX = minX, minY = q.corners[0].y, maxY = minY;
    for (const Vec2& c : q.corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    e.y0 = std::max(cy0, static_cast<int>(std::floor(minY)));
    e.y1 = std::min(cy1, static_cast<int>(std::ceil(maxY)));
    e.x0 = std::max(0, static_cast<int>(std::floor(minX)));
    e.x1 = std::min(canvasWidth, static_cast<int>(std::ceil(maxX)));
    e.cx0 = std::max(cx0, e.x0);
    e.cx1 = std::min(cx1, e.x1);
    return e.cx0 < e.cx1 && e.y0 < e.y1;
}

// 3. What the quad's rows read and how they blend; false when they would
// draw nothing (a clear plain colour). Asks the tint and block caches, so
// only for a quad with pixels to draw.
bool SampleQuad(const QuadDesc& q, const QuadMap& map, const QuadExtent& e, RowPath path,
                QuadSampling& smp) {
    const Texture* tex = q.texture ? q.texture : Texture::White().get();
    smp.path = path;
    smp.tw = tex->StoredWidth();
    smp.th = tex->StoredHeight();
    smp.uSpan = (q.u1 - q.u0) * smp.tw;
    smp.vSpan = (q.v1 - q.v0) * smp.th;
    smp.uBase = q.u0 * smp.tw;
    smp.vBase = q.v0 * smp.th;
    smp.tint = MakeTint(q.top);
    smp.texels = tex->Pixels().data();
    smp.clearBlocks = nullptr;
    smp.du = smp.dv = 0;
    smp.colour = 0;
    if (!(q.top == q.bottom) || q.radial) {
        smp.fill = QuadFill::kPerPixel;
        smp.source = smp.texels;
        smp.white = smp.tint.white;
        return true;
    }
    const std::uint32_t* tinted = Tints().Get(*tex, smp.tint);
    smp.source = tinted ? tinted : smp.texels;
    smp.white = smp.tint.white || tinted;
    if (smp.tw * smp.th == 1) {
        smp.fill = QuadFill::kPlainColour;
        smp.colour = smp.white ? smp.source[0] : Apply(smp.source[0], smp.tint);
        return (smp.colour >> 24) != 0;
    }
    smp.fill = QuadFill::kTexels;
    smp.du = static_cast<std::int64_t>(map.sdx * smp.uSpan * 65536.0f);
    smp.dv = static_cast<std::int64_t>(map.tdx * smp.vSpan * 65536.0f);
    // Large textures with clear blocks (rings, frames, glows) skip what
    // reads only those; the reference path reads every texel.
    if (path != RowPath::kReference && smp.tw >= 32 && smp.th >= 32 && e.cx1 - e.cx0 >= 32) {
        const OpacityCache::Entry& blocks = Opacities().Find(*tex);
        if (blocks.anyClear) smp.clearBlocks = &blocks;
    }
    return true;
}

// 4. Each row's span inside the quad.
class QuadRows {
public:
    QuadRows(const QuadMap& map, const QuadExtent& e)
        : m_map(map), m_e(e), m_px0(e.x0 + 0.5f - map.origin.x), m_sFixed(map.sdy == 0) {
        // Not turned, s is the same on every row (py * sdy is a zero), and so
        // is where it is inside: worked out once, not with two divisions a row.
        if (m_sFixed)
            m_sRange =
                InsideUnit(m_px0 * map.sdx + (e.y0 + 0.5f - map.origin.y) * map.sdy, map.sdx);
    }

    // False when the row shows nothing of the quad inside the clip.
    bool Span(int y, RowSpan& span) const {
        const float py = y + 0.5f - m_map.origin.y;
        span.s = m_px0 * m_map.sdx + py * m_map.sdy;
        span.t = m_px0 * m_map.tdx + py * m_map.tdy;
        float lo = 0, hi = static_cast<float>(m_e.x1 - m_e.x0);
        Narrow(m_map.sdx, m_sFixed ? m_sRange : InsideUnit(span.s, m_map.sdx), lo, hi);
        Narrow(m_map.tdx, InsideUnit(span.t, m_map.tdx), lo, hi);
        if (lo >= hi) return false;
        span.first = static_cast<int>(lo);
        span.from = std::max(span.first, m_e.cx0 - m_e.x0);
        span.to = std::min(static_cast<int>(hi), m_e.cx1 - m_e.x0);
        return span.from < span.to;
    }

private:
    static void Narrow(float dv, const UnitRange& r, float& lo, float& hi) {
        if (dv == 0) {
            if (r.none) hi = -1;
            return;
        }
        lo = std::max(lo, r.from);
        hi = std::min(hi, r.to);
    }

    QuadMap m_map;
    QuadExtent m_e;
    float m_px0;  // the centre of column x0, from the corner c0
    bool m_sFixed;
    UnitRange m_sRange{};
};

// A row's texel coordinates in 16.16 fixed point: (u, v) at pixel `base`,
// (du, dv) a pixel on.
struct RowSteps {
    std::int64_t u, v, du, dv;
    int base;
    std::int64_t UAt(int k) const { return u + (k - base) * du; }
    std::int64_t VAt(int k) const { return v + (k - base) * dv; }
};

// A row that is not turned reads along one texture row.
struct StraightRow {
    StraightRow(const RowSteps& at, const QuadSampling& smp) : steps(at), tw(smp.tw), th(smp.th) {
        ty = std::clamp(static_cast<int>(at.v >> 16), 0, th - 1);
        line = smp.source + static_cast<std::size_t>(ty) * tw;
        end = smp.source + static_cast<std::size_t>(tw) * th;
    }
    ClampedRowTexels ClampedFrom(int k) const { return {line, steps.UAt(k), steps.du, tw}; }
    RowTexels InsideFrom(int k) const { return {line, steps.UAt(k), steps.du, end}; }
    // The next texture row is where the next pixel row most likely starts:
    // ask for it now, so its first read does not wait on memory.
    void Prefetch() const {
        if (ty + 1 >= th) return;
        const int tx = std::clamp(static_cast<int>(steps.u >> 16), 0, tw - 1);
        __builtin_prefetch(line + tw + tx);
        __builtin_prefetch(line + tw + std::min(tx + 16, tw - 1));
    }

    RowSteps steps;
    const std::uint32_t* line;
    const std::uint32_t* end;  // past the texture's last texel
    int tw, th, ty;
};

// A turned row reads along a slanted line through the texture.
struct TurnedRow {
    TurnedRow(const RowSteps& at, const QuadSampling& smp)
        : steps(at), source(smp.source), tw(smp.tw), th(smp.th) {}
    ClampedTurnedTexels ClampedFrom(int k) const {
        return {source, steps.UAt(k), steps.VAt(k), steps.du, steps.dv, tw, th};
    }
    TurnedTexels InsideFrom(int k) const {
        return {source, steps.UAt(k), steps.VAt(k), steps.du, steps.dv, tw};
    }
    void Prefetch() const {}

    RowSteps steps;
    const std::uint32_t* source;
    int tw, th;
};

// One colour over row[from..to), as wide as the path goes.
inline void BlendPlainRun(std::uint32_t* row, int from, int to, std::uint32_t colour,
                          RowPath path) {
#if VEXEL_WIDE_VECTORS
    if (path == RowPath::kWideVector && (colour >> 24) != 255) {
        OverColourWide(row + from, row + from, to - from, colour);
        return;
    }
#endif
    BlendColour(row, from, to, colour, path != RowPath::kReference);
}

// The texels `fetch` gives over row[from..to), reads needing no clamping
// (the long middle of a row), as wide as the path goes.
template <typename Fetch>
inline void BlendInsideRun(std::uint32_t* row, int from, int to, const QuadSampling& smp,
                           Fetch fetch) {
#if VEXEL_WIDE_VECTORS
    if (smp.path == RowPath::kWideVector) {
        BlendTexelsWide(row, from, to, smp.tint, smp.white, fetch);
        return;
    }
#endif
    BlendTexels(row, from, to, smp.tint, smp.white, smp.path != RowPath::kReference, fetch);
}

// A short row in one eight-wide pass, every read clamped; false (nothing
// drawn) for a long row or without eight-wide blends.
template <typename Row>
inline bool BlendShortRowWide([[maybe_unused]] std::uint32_t* row, [[maybe_unused]] int from,
                              [[maybe_unused]] int to, [[maybe_unused]] const Row& r,
                              [[maybe_unused]] const QuadSampling& smp) {
#if VEXEL_WIDE_VECTORS
    // A row this short or shorter (small sprites, text) costs less read
    // clamped all along than cut where it need not be.
    constexpr int kShortRow = 64;
    if (smp.path == RowPath::kWideVector && to - from <= kShortRow) {
        BlendTexelsWide(row, from, to, smp.tint, smp.white, r.ClampedFrom(from));
        return true;
    }
#endif
    return false;
}

// A long row of one tint, straight or turned. Where along the row the texel
// coordinates stay inside the texture, reads need no clamping; the ends keep
// it, as the reference path clamps every read.
template <typename Row>
void BlendLongTexelRow(std::uint32_t* row, int from, int to, const Row& r,
                       const QuadSampling& smp) {
    r.Prefetch();
    const bool vectorised = smp.path != RowPath::kReference;
    int safeFrom = from, safeTo = to;
    if (vectorised) {
        InsideSteps(r.steps.u, r.steps.du, static_cast<std::int64_t>(smp.tw) << 16, from, safeFrom,
                    safeTo);
        InsideSteps(r.steps.v, r.steps.dv, static_cast<std::int64_t>(smp.th) << 16, from, safeFrom,
                    safeTo);
    }
    if (!vectorised || safeFrom >= safeTo) safeFrom = safeTo = to;
    BlendTexels(row, from, safeFrom, smp.tint, smp.white, vectorised, r.ClampedFrom(from));
    ShownRuns runs(smp.clearBlocks, r.steps.u, r.steps.v, r.steps.du, r.steps.dv, from, safeFrom,
                   safeTo);
    if (runs.Whole())
        BlendInsideRun(row, safeFrom, safeTo, smp, r.InsideFrom(safeFrom));
    else
        for (int a, b; runs.Next(a, b);) BlendInsideRun(row, a, b, smp, r.InsideFrom(a));
    BlendTexels(row, safeTo, to, smp.tint, smp.white, vectorised, r.ClampedFrom(safeTo));
}

// 5. The pixels of a row of one tint, straight or turned. Kept apart from
// the long rows' routine so that a short row (every bubble's) costs no call
// on its way to the eight-wide pass.
template <typename Row>
inline void BlendTexelRow(std::uint32_t* row, int from, int to, const Row& r,
                          const QuadSampling& smp) {
    if (BlendShortRowWide(row, from, to, r, smp)) return;
    BlendLongTexelRow(row, from, to, r, smp);
}

// 5. A row of one tint: its texel steps, then the row routine for a
// straight or a turned row.
void BlendTintedRow(std::uint32_t* row, const RowSpan& span, const QuadMap& map,
                    const QuadSampling& smp) {
    // Stepped per pixel from the row's first pixel inside the quad; the
    // clamps absorb the rounding at the quad's edges.
    const float u0f = smp.uBase + (span.s + span.first * map.sdx) * smp.uSpan;
    const float v0f = smp.vBase + (span.t + span.first * map.tdx) * smp.vSpan;
    const RowSteps at{static_cast<std::int64_t>(u0f * 65536.0f) + (span.from - span.first) * smp.du,
                      static_cast<std::int64_t>(v0f * 65536.0f) + (span.from - span.first) * smp.dv,
                      smp.du, smp.dv, span.from};
    if (at.dv == 0)
        BlendTexelRow(row, span.from, span.to, StraightRow(at, smp), smp);
    else
        BlendTexelRow(row, span.from, span.to, TurnedRow(at, smp), smp);
}

// Whether the point (s, t) of the quad lies outside its pie.
bool OutsidePie(const RadialFill& pie, float s, float t) {
    // Angle of the pixel around the quad's centre, 0 = up, clockwise positive.
    const float dx = s - 0.5f, dy = t - 0.5f;
    float ang = std::atan2(dx, -dy) * 57.2957795f + pie.startDegrees;
    if (!pie.clockwise) ang = -ang;
    ang = std::fmod(ang + 720.0f, 360.0f);
    return ang >= pie.amount * 360.0f;
}

// 5. A row of a gradient or a pie, pixel by pixel from each one's own s and
// t, every read clamped.
void BlendPerPixelRow(std::uint32_t* row, const RowSpan& span, const QuadMap& map,
                      const QuadSampling& smp, const QuadDesc& q) {
    const bool gradient = !(q.top == q.bottom);
    Tint tint = smp.tint;
    for (int k = span.from; k < span.to; ++k) {
        const float fs = span.s + k * map.sdx;
        const float ft = span.t + k * map.tdx;
        if (fs < 0 || fs >= 1 || ft < 0 || ft >= 1) continue;
        if (q.radial && OutsidePie(*q.radial, fs, ft)) continue;
        const int tx = std::clamp(static_cast<int>(smp.uBase + fs * smp.uSpan), 0, smp.tw - 1);
        const int ty = std::clamp(static_cast<int>(smp.vBase + ft * smp.vSpan), 0, smp.th - 1);
        const std::uint32_t texel = smp.texels[static_cast<std::size_t>(ty) * smp.tw + tx];
        if ((texel >> 24) == 0) continue;
        if (gradient) tint = MakeTint(LerpColor(q.top, q.bottom, ft));
        const std::uint32_t src = Apply(texel, tint);
        if ((src >> 24) == 0) continue;
        row[k] = Over(src, row[k]);
    }
}

}  // namespace

// In stages, each above: 1 the map to s and t, 2 the pixels the clip leaves,
// 3 what is read and how it blends, 4 each row's span, 5 its pixels.
void SoftwareCanvas::DrawQuad(const QuadDesc& q) {
    QuadMap map;
    QuadExtent extent;
    if (!MapQuad(q, map) || !ClipExtent(q, m_width, m_clipX0, m_clipY0, m_clipX1, m_clipY1, extent))
        return;
    const RowPath path =
        !m_vectorised ? RowPath::kReference : (m_wide ? RowPath::kWideVector : RowPath::kVector);
    QuadSampling smp;
    if (!SampleQuad(q, map, extent, path, smp)) return;
    const QuadRows rows(map, extent);
    for (int y = extent.y0; y < extent.y1; ++y) {
        RowSpan span;
        if (!rows.Span(y, span)) continue;
        std::uint32_t* row = m_pixels + static_cast<std::size_t>(y) * m_width + extent.x0;
        switch (smp.fill) {
            case QuadFill::kPlainColour:
                BlendPlainRun(row, span.from, span.to, smp.colour, path);
                break;
            case QuadFill::kTexels:
                BlendTintedRow(row, span, map, smp);
                break;
            case QuadFill::kPerPixel:
                BlendPerPixelRow(row, span, map, smp, q);
                break;
        }
    }
}

bool SoftwareCanvas::PlainColour(const QuadDesc& q, std::uint32_t& colour) {
    const Texture* tex = q.texture ? q.texture : Texture::White().get();
    if (q.radial || !(q.top == q.bottom) || tex->StoredWidth() * tex->StoredHeight() != 1) return false;
    // As DrawQuad has it: a tinted copy of one texel is that texel tinted.
    const Tint tint = MakeTint(q.top);
    const std::uint32_t texel = tex->Pixels()[0];
    colour = tint.white ? texel : Apply(texel, tint);
    return true;
}

void SoftwareCanvas::CopyUnder(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t colour) {
#if VEXEL_WIDE_VECTORS
    if (CpuHasAvx2()) {
        OverColourWide(dst, src, n, colour);
        return;
    }
#endif
    OverColour(dst, src, n, colour, true);
}

bool SoftwareCanvas::CoversOpaquely(const QuadDesc& q, int x, int y, int w, int h) {
    return CoverTest(q).Covers(x, y, w, h);
}

SoftwareCanvas::CoverTest::CoverTest(const QuadDesc& q, bool shapeOnly) : m_shapeOnly(shapeOnly) {
    // Exactly MakeTint(c).a == 255 (its alpha rounds to 255 from 254.5 up).
    const auto opaque = [](const Color& c) { return std::clamp(c.a, 0.0f, 1.0f) * 255.0f >= 254.5f; };
    if (q.radial || (!shapeOnly && (!opaque(q.top) || !opaque(q.bottom)))) return;
    m_texture = q.texture ? q.texture : Texture::White().get();
    m_origin = q.corners[0];
    const Vec2 es = q.corners[1] - m_origin;
    const Vec2 et = q.corners[3] - m_origin;
    const float det = es.x * et.y - es.y * et.x;
    if (std::fabs(det) < 1e-6f) return;
    m_sdx = et.y / det;
    m_sdy = -et.x / det;
    m_tdx = -es.y / det;
    m_tdy = es.x / det;
    m_tw = m_texture->StoredWidth();
    m_th = m_texture->StoredHeight();
    m_uSpan = (q.u1 - q.u0) * m_tw;
    m_vSpan = (q.v1 - q.v0) * m_th;
    m_uBase = q.u0 * m_tw;
    m_vBase = q.v0 * m_th;
    m_possible = true;
}

bool SoftwareCanvas::CoverTest::Covers(int x, int y, int w, int h) const {
    if (!m_possible || w <= 0 || h <= 0) return false;
    // The rectangle's pixel centres grown by a pixel each way: when all four
    // corners of that lie well inside the quad, so does every pixel centre
    // of the rectangle, whatever the rounding of the rasteriser's own sums.
    float uMin = 1e30f, uMax = -1e30f, vMin = 1e30f, vMax = -1e30f;
    const float xs[2] = {x - 0.5f, x + w + 0.5f}, ys[2] = {y - 0.5f, y + h + 0.5f};
    for (float py : ys)
        for (float px : xs) {
            const float dx = px - m_origin.x, dy = py - m_origin.y;
            const float s = dx * m_sdx + dy * m_sdy, t = dx * m_tdx + dy * m_tdy;
            if (!(s > 0 && s < 1 && t > 0 && t < 1)) return false;
            const float u = m_uBase + s * m_uSpan, v = m_vBase + t * m_vSpan;
            uMin = std::min(uMin, u);
            uMax = std::max(uMax, u);
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
        }
    if (m_shapeOnly) return true;
    // The texels those pixels may read, a texel wider for the stepping.
    const int tx0 = std::clamp(static_cast<int>(std::floor(uMin)) - 1, 0, m_tw - 1);
    const int tx1 = std::clamp(static_cast<int>(std::floor(uMax)) + 1, 0, m_tw - 1);
    const int ty0 = std::clamp(static_cast<int>(std::floor(vMin)) - 1, 0, m_th - 1);
    const int ty1 = std::clamp(static_cast<int>(std::floor(vMax)) + 1, 0, m_th - 1);
    if (!m_blocks || m_evictions != Opacities().Evictions()) {
        m_blocks = &Opacities().Find(*m_texture);
        m_evictions = Opacities().Evictions();
    }
    return static_cast<const OpacityCache::Entry*>(m_blocks)->Opaque(tx0, ty0, tx1, ty1);
}

bool SoftwareCanvas::SavePng(const std::string& path) const { return WritePng(path, m_width, m_height, Pixels()); }

bool WritePng(const std::string& path, int width, int height, std::span<const std::uint32_t> argb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        common::LogError("cannot write the screenshot " + path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        common::LogError("cannot encode the screenshot " + path);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* src = argb.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<png_byte>((src[x] >> 16) & 255);
            row[x * 3 + 1] = static_cast<png_byte>((src[x] >> 8) & 255);
            row[x * 3 + 2] = static_cast<png_byte>(src[x] & 255);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const bool ok = std::fclose(f) == 0;
    if (!ok) common::LogError("cannot finish the screenshot " + path);
    return ok;
}

}  // namespace engine
