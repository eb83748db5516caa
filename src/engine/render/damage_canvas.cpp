#include "engine/render/damage_canvas.hpp"

#include "engine/core/frame_stats.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr std::uint64_t kEmptyList = 0x9E3779B97F4A7C15ull;
// Where the hash of a tile's quads from the one that hides it starts.
constexpr std::uint64_t kCoveredList = 0xD1B54A32D192ED03ull;

// Whether eight flags in a row are all clear, in one load.
bool NoneOfEight(const std::uint8_t* flags) {
    std::uint64_t word;
    std::memcpy(&word, flags, sizeof word);
    return word == 0;
}

constexpr std::size_t kAhead = 6;  // tiles to look ahead for their running hashes

// One 64-bit step of the quad hash (a splitmix round over the word).
inline void Mix(std::uint64_t& h, std::uint64_t word) {
    std::uint64_t z = (h ^ word) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    h = z ^ (z >> 31);
}

// Two floats as one word, by their bits.
inline std::uint64_t Pair(float a, float b) {
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return (static_cast<std::uint64_t>(x) << 32) | y;
}

// The running hash of a tile's list after one more quad.
inline std::uint64_t Chain(std::uint64_t h, std::uint64_t quad) {
    h = (h ^ quad) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

}  // namespace

DamageCanvas::DamageCanvas(int width, int height) : m_canvas(width, height), m_cache(width, height) { Reset(); }

std::uint64_t DamageCanvas::Hash(const Record& r) {
    std::uint64_t h = 1469598103934665603ull;
    const QuadDesc& q = r.quad;
    Mix(h, q.texture ? q.texture->Id() : 0);
    for (const Vec2& c : q.corners) Mix(h, Pair(c.x, c.y));
    Mix(h, Pair(q.u0, q.v0));
    Mix(h, Pair(q.u1, q.v1));
    Mix(h, Pair(q.top.r, q.top.g));
    Mix(h, Pair(q.top.b, q.top.a));
    Mix(h, Pair(q.bottom.r, q.bottom.g));
    Mix(h, Pair(q.bottom.b, q.bottom.a));
    if (r.hasRadial) {
        Mix(h, Pair(r.radial.amount, r.radial.startDegrees));
        Mix(h, r.radial.clockwise ? 1 : 2);
    }
    return h;
}

void DamageCanvas::Reset() {
    FrameNote("canvas-reset");
    m_tilesX = (m_canvas.Width() + kTile - 1) / kTile;
    m_tilesY = (m_canvas.Height() + kTile - 1) / kTile;
    m_tiles.assign(static_cast<std::size_t>(m_tilesX) * m_tilesY, Tile{});
    m_prefixes.resize(m_tiles.size());
    for (auto& p : m_prefixes) p.clear();
    m_settling.clear();
    m_fullPass = true;
}

void DamageCanvas::Resize(int width, int height) {
    if (width == m_canvas.Width() && height == m_canvas.Height() && m_canvas.OwnsPixels()) return;
    m_canvas.Resize(width, height);
    m_cache.Resize(width, height);
    Reset();
}

void DamageCanvas::DrawInto(std::uint32_t* pixels, int width, int height) {
    m_canvas.DrawInto(pixels, width, height);
    if (m_cache.Width() != width || m_cache.Height() != height) m_cache.Resize(width, height);
    Reset();
}

void DamageCanvas::Begin(Color clear) {
    SoftwareCanvas::NextFrame();
    m_clear = clear;
    m_current.clear();
}

void DamageCanvas::DrawQuad(const QuadDesc& quad) {
    Record r;
    r.quad = quad;
    if (quad.radial) {
        r.radial = *quad.radial;
        r.hasRadial = true;
    }
    float minX = quad.corners[0].x, maxX = minX, minY = quad.corners[0].y, maxY = minY;
    for (const Vec2& c : quad.corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // The pixels the rasteriser may touch: the same bounds it computes.
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int x1 = std::min(m_canvas.Width(), static_cast<int>(std::ceil(maxX)));
    const int y1 = std::min(m_canvas.Height(), static_cast<int>(std::ceil(maxY)));
    if (x1 <= x0 || y1 <= y0) return;  // off screen: neither drawn nor damaging
    r.x0 = x0;
    r.y0 = y0;
    r.x1 = x1;
    r.y1 = y1;
    r.tx0 = x0 / kTile;
    r.ty0 = y0 / kTile;
    r.tx1 = (x1 - 1) / kTile;
    r.ty1 = (y1 - 1) / kTile;
    r.hash = Hash(r);
    // Only an opaque quad over two tiles' width and height is asked whether
    // it hides a tile (SoftwareCanvas::CoversOpaquely decides). A smaller one
    // rarely holds a whole tile with the pixel to spare, and asking costs a
    // look at its texels: text lines are new textures at every new size.
    // A tile not found hidden is drawn from below, to the same pixels.
    r.mayCover = !quad.radial && quad.top.a >= 0.99f && quad.bottom.a >= 0.99f && x1 - x0 >= 2 * kTile &&
                 y1 - y0 >= 2 * kTile;
    std::uint32_t colour = 0;
    r.mayFill = x1 - x0 >= kTile && y1 - y0 >= kTile && SoftwareCanvas::PlainColour(quad, colour) &&
                (colour >> 24) != 0 && (colour >> 24) != 255;
    r.fillColour = colour;
    m_current.push_back(r);
}

PixelRect DamageCanvas::TileRect(int tx, int ty) const {
    const int x = tx * kTile, y = ty * kTile;
    return {x, y, std::min(kTile, m_canvas.Width() - x), std::min(kTile, m_canvas.Height() - y)};
}

int DamageCanvas::TopCover(const int* entries, int from, int to, const PixelRect& tile) const {
    for (int k = to - 1; k >= from; --k) {
        // Its box must hold the tile with a pixel to spare. (The packed
        // boxes are read first: a tile's list is mostly quads that cannot
        // hide it, and the records are far apart.)
        const CoverBox& box = m_coverBoxes[static_cast<std::size_t>(entries[k])];
        if (box.x0 >= tile.x || box.y0 >= tile.y || box.x1 <= tile.x + tile.w || box.y1 <= tile.y + tile.h) continue;
        const Record& r = m_current[static_cast<std::size_t>(entries[k])];
        if (!r.coverReady) {
            r.cover = SoftwareCanvas::CoverTest(r.quad);
            r.coverReady = true;
        }
        if (r.cover.Covers(tile.x, tile.y, tile.w, tile.h)) return k;
    }
    return -1;
}

bool DamageCanvas::Fills(const Record& r, const PixelRect& tile) const {
    if (!r.mayFill || r.x0 >= tile.x || r.y0 >= tile.y || r.x1 <= tile.x + tile.w || r.y1 <= tile.y + tile.h) return false;
    if (!r.fillReady) {
        r.fill = SoftwareCanvas::CoverTest(r.quad, true);
        r.fillReady = true;
    }
    return r.fill.Covers(tile.x, tile.y, tile.w, tile.h);
}

int DamageCanvas::TopFill(const int* entries, int n, const PixelRect& tile) const {
    for (int k = n - 1; k >= 0; --k)
        if (m_mayFill[static_cast<std::size_t>(entries[k])] && Fills(m_current[static_cast<std::size_t>(entries[k])], tile))
            return k;
    return n;
}

void DamageCanvas::DrawRange(SoftwareCanvas& target, const PixelRect& clip, const int* entries, int from, int to) {
    if (from >= to) return;
    target.SetClip(clip.x, clip.y, clip.w, clip.h);
    for (int k = from; k < to; ++k) {
        Record& r = m_current[static_cast<std::size_t>(entries[k])];
        r.quad.radial = r.hasRadial ? &r.radial : nullptr;
        target.DrawQuad(r.quad);
    }
    target.ResetClip();
}

void DamageCanvas::MatchPrevious() {
    // Each quad is paired with an equal one of last frame (by hash, the
    // first not yet taken); of the pairs, the longest run that keeps the
    // drawing order stays. Everything else changed. The runs both frames
    // begin and end with (the settled board below, the interface above)
    // pair off at once; only the quads between them are searched.
    const std::size_t n = m_hashes.size(), m = m_previousHashes.size();
    std::size_t head = 0, tail = 0;
    while (head < n && head < m && m_hashes[head] == m_previousHashes[head]) ++head;
    while (tail < n - head && tail < m - head && m_hashes[n - 1 - tail] == m_previousHashes[m - 1 - tail]) ++tail;
    m_changed.assign(n, 1);
    m_previousChanged.assign(m, 1);
    std::fill_n(m_changed.begin(), head, 0);
    std::fill_n(m_previousChanged.begin(), head, 0);
    std::fill(m_changed.end() - static_cast<std::ptrdiff_t>(tail), m_changed.end(), 0);
    std::fill(m_previousChanged.end() - static_cast<std::ptrdiff_t>(tail), m_previousChanged.end(), 0);
    const std::size_t curEnd = n - tail, prevEnd = m - tail;

    m_sorted.clear();
    for (std::size_t j = head; j < prevEnd; ++j) m_sorted.push_back({m_previousHashes[j], static_cast<int>(j)});
    std::sort(m_sorted.begin(), m_sorted.end());
    m_taken.assign(m, 0);
    m_pairedWith.assign(n, -1);
    for (std::size_t i = head; i < curEnd; ++i) {
        auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::pair<std::uint64_t, int>{m_hashes[i], -1});
        for (; it != m_sorted.end() && it->first == m_hashes[i]; ++it)
            if (!m_taken[static_cast<std::size_t>(it->second)]) {
                m_taken[static_cast<std::size_t>(it->second)] = 1;
                m_pairedWith[i] = it->second;
                break;
            }
    }
    // Longest increasing run of paired previous indices (patience sorting):
    // m_tails[k] is the current index ending the best run of length k + 1.
    m_tails.clear();
    m_link.assign(n, -1);
    for (std::size_t i = head; i < curEnd; ++i) {
        const int j = m_pairedWith[i];
        if (j < 0) continue;
        const auto pos = std::lower_bound(m_tails.begin(), m_tails.end(), j,
                                          [&](int last, int value) { return m_pairedWith[static_cast<std::size_t>(last)] < value; });
        if (pos != m_tails.begin()) m_link[i] = *(pos - 1);
        if (pos == m_tails.end()) m_tails.push_back(static_cast<int>(i));
        else *pos = static_cast<int>(i);
    }
    for (int i = m_tails.empty() ? -1 : m_tails.back(); i >= 0; i = m_link[static_cast<std::size_t>(i)]) {
        m_changed[static_cast<std::size_t>(i)] = 0;
        m_previousChanged[static_cast<std::size_t>(m_pairedWith[static_cast<std::size_t>(i)])] = 0;
    }
}

void DamageCanvas::DrawBands() {
    // Each quad is drawn once per run of neighbouring tiles of a band that
    // take it (redrawn, and it is at or above where they start), instead of
    // once per tile: the rasteriser's set-up per row is paid per run.
    for (int ty = 0; ty < m_tilesY; ++ty) {
        const std::size_t rowStart = static_cast<std::size_t>(ty) * m_tilesX;
        if (!m_bandRedrawn[static_cast<std::size_t>(ty)]) continue;
        // The band's tiles that start from their cached picture get it
        // first, in runs of neighbours, just before the quads above are
        // drawn over them: the band stays in the processor's cache between
        // the copy and the drawing.
        for (int tx = 0; tx < m_tilesX;) {
            if (!m_fromCache[rowStart + tx]) {
                ++tx;
                continue;
            }
            const int first = tx;
            const std::uint32_t under = m_under[rowStart + tx];
            while (tx < m_tilesX && m_fromCache[rowStart + tx] && m_under[rowStart + tx] == under) ++tx;
            const PixelRect a = TileRect(first, ty), b = TileRect(tx - 1, ty);
            CopyTile(m_cache, m_canvas, {a.x, a.y, b.x + b.w - a.x, a.h}, under);
        }
        const int lowest = m_bandLowest[static_cast<std::size_t>(ty)];
        if (lowest == kNothing) continue;
        const PixelRect band = TileRect(0, ty);
        const auto first = m_bandQuads.begin() + m_bandStart[ty], last = m_bandQuads.begin() + m_bandStart[ty + 1];
        for (auto at = std::lower_bound(first, last, lowest); at != last; ++at) {
            const int index = *at;
            const TileRange& range = m_ranges[static_cast<std::size_t>(index)];
            for (int tx = range.tx0; tx <= range.tx1;) {
                const auto takes = [&](int x) {
                    return m_redrawn[rowStart + x] && m_drawFrom[rowStart + x] <= index;
                };
                if (!takes(tx)) {
                    ++tx;
                    continue;
                }
                const int first = tx;
                while (tx <= range.tx1 && takes(tx)) ++tx;
                const PixelRect a = TileRect(first, ty), b = TileRect(tx - 1, ty);
                m_canvas.SetClip(a.x, band.y, b.x + b.w - a.x, band.h);
                Record& r = m_current[static_cast<std::size_t>(index)];
                r.quad.radial = r.hasRadial ? &r.radial : nullptr;
                m_canvas.DrawQuad(r.quad);
            }
        }
    }
    m_canvas.ResetClip();
}

void DamageCanvas::CopyTile(const SoftwareCanvas& from, SoftwareCanvas& to, const PixelRect& r, std::uint32_t under) {
    const int w = from.Width();
    const std::uint32_t* src = from.Pixels().data() + static_cast<std::size_t>(r.y) * w + r.x;
    std::uint32_t* dst = to.MutablePixels() + static_cast<std::size_t>(r.y) * w + r.x;
    if (under) {  // the colour laid on in the same pass
        for (int y = 0; y < r.h; ++y, src += w, dst += w) SoftwareCanvas::CopyUnder(dst, src, r.w, under);
        return;
    }
    if (r.w == kTile) {  // a copy of known size is a few moves, not a call
        for (int y = 0; y < r.h; ++y, src += w, dst += w) std::memcpy(dst, src, sizeof(std::uint32_t) * kTile);
        return;
    }
    for (int y = 0; y < r.h; ++y, src += w, dst += w) {
        // Rows are far apart: ask for the next one while this one is copied.
        if (y + 1 < r.h)
            for (int x = 0; x < r.w; x += 16) __builtin_prefetch(src + w + x);
        std::memcpy(dst, src, sizeof(std::uint32_t) * r.w);
    }
}

void DamageCanvas::End() {
    if (!(m_clear == m_previousClear)) Reset();
    m_previousClear = m_clear;
    const std::size_t tileCount = m_tiles.size();

    // A frame equal to the last (a board waiting for a shot) is settled
    // without touching the tiles; every few such frames one pass lets the
    // tiles cache what has stayed.
    m_hashes.resize(m_current.size());
    for (std::size_t i = 0; i < m_current.size(); ++i) m_hashes[i] = m_current[i].hash;
    // What the tile pass asks of each quad, packed: the tiles it touches,
    // and the box of one that may hide a tile.
    m_ranges.resize(m_current.size());
    m_coverBoxes.resize(m_current.size());
    m_mayFill.resize(m_current.size());
    for (std::size_t i = 0; i < m_current.size(); ++i) {
        const Record& r = m_current[i];
        m_ranges[i] = {r.tx0, r.ty0, r.tx1, r.ty1};
        m_mayFill[i] = r.mayFill;
        m_coverBoxes[i] = r.mayCover ? CoverBox{r.x0, r.y0, r.x1, r.y1} : CoverBox{};
    }
    const bool same = m_hashes == m_previousHashes && !m_fullPass;
    m_quietFrames = same ? m_quietFrames + 1 : 0;
    if (same && m_quietFrames % kSettleFrames != 0) {
        m_damage.clear();
        m_pixelsRedrawn = 0;
        return;
    }
    const int settleStep = same ? kSettleFrames : 1;

    // Only tiles under a quad that changed (or under one of last frame's
    // that is gone or moved in the drawing order) can differ from last
    // frame; tiles still settling their cache are visited as well.
    const std::size_t count = m_current.size();
    m_dirty.assign(tileCount, 0);
    if (m_fullPass) {
        std::fill(m_dirty.begin(), m_dirty.end(), 1);
    } else {
        MatchPrevious();
        const auto mark = [&](int tx0, int ty0, int tx1, int ty1) {
            for (int ty = ty0; ty <= ty1; ++ty)
                std::fill_n(m_dirty.begin() + static_cast<std::ptrdiff_t>(ty) * m_tilesX + tx0, tx1 - tx0 + 1, 1);
        };
        for (std::size_t i = 0; i < count; ++i)
            if (m_changed[i]) mark(m_ranges[i].tx0, m_ranges[i].ty0, m_ranges[i].tx1, m_ranges[i].ty1);
        for (std::size_t j = 0; j < m_previousRanges.size(); ++j)
            if (m_previousChanged[j]) mark(m_previousRanges[j].tx0, m_previousRanges[j].ty0, m_previousRanges[j].tx1, m_previousRanges[j].ty1);
        for (const std::uint32_t t : m_settling) m_dirty[t] = 1;
    }
    m_fullPass = false;
    m_previousHashes = m_hashes;
    m_previousRanges = m_ranges;

    // Which quads reach each band: most quads are small, and every band
    // would otherwise look at all of them, here and again when drawing.
    m_bandStart.assign(static_cast<std::size_t>(m_tilesY) + 1, 0);
    for (std::size_t i = 0; i < count; ++i)
        for (int ty = m_ranges[i].ty0; ty <= m_ranges[i].ty1; ++ty) ++m_bandStart[static_cast<std::size_t>(ty) + 1];
    for (int ty = 0; ty < m_tilesY; ++ty) m_bandStart[ty + 1] += m_bandStart[ty];
    m_bandFill.assign(m_bandStart.begin(), m_bandStart.end() - 1);
    m_bandQuads.resize(static_cast<std::size_t>(m_bandStart.back()));
    m_bandHasFill.assign(static_cast<std::size_t>(m_tilesY), 0);
    for (std::size_t i = 0; i < count; ++i)
        for (int ty = m_ranges[i].ty0; ty <= m_ranges[i].ty1; ++ty) {
            m_bandQuads[static_cast<std::size_t>(m_bandFill[ty]++)] = static_cast<int>(i);
            m_bandHasFill[static_cast<std::size_t>(ty)] |= m_mayFill[i];
        }

    // The lists of the dirty tiles, band by band, in drawing order, end to
    // end in one buffer: counted first, then filled. (A vector per tile
    // cost a miss on its header and on its block for every dirty tile.)
    m_listAt.resize(tileCount);
    m_listLength.resize(tileCount);
    m_listEntries.clear();
    for (int ty = 0; ty < m_tilesY; ++ty) {
        const std::size_t rowStart = static_cast<std::size_t>(ty) * m_tilesX;
        if (std::find(m_dirty.begin() + static_cast<std::ptrdiff_t>(rowStart),
                      m_dirty.begin() + static_cast<std::ptrdiff_t>(rowStart + m_tilesX), 1) ==
            m_dirty.begin() + static_cast<std::ptrdiff_t>(rowStart + m_tilesX))
            continue;
        std::uint32_t* const length = m_listLength.data() + rowStart;
        std::uint32_t* const at = m_listAt.data() + rowStart;
        const std::uint8_t* const dirty = m_dirty.data() + rowStart;
        std::fill_n(length, m_tilesX, 0u);
        const int* const first = m_bandQuads.data() + m_bandStart[ty];
        const int* const last = m_bandQuads.data() + m_bandStart[ty + 1];
        for (const int* q = first; q != last; ++q) {
            const TileRange& r = m_ranges[static_cast<std::size_t>(*q)];
            for (int tx = r.tx0; tx <= r.tx1; ++tx) length[tx] += dirty[tx];
        }
        std::size_t end = m_listEntries.size();
        for (int tx = 0; tx < m_tilesX; ++tx) {
            at[tx] = static_cast<std::uint32_t>(end);
            end += length[tx];
            length[tx] = 0;
        }
        m_listEntries.resize(end);
        int* const entries = m_listEntries.data();
        for (const int* q = first; q != last; ++q) {
            const TileRange& r = m_ranges[static_cast<std::size_t>(*q)];
            for (int tx = r.tx0; tx <= r.tx1; ++tx)
                if (dirty[tx]) entries[at[tx] + length[tx]++] = *q;
        }
    }

    std::vector<std::uint8_t>& redrawn = m_redrawn;
    redrawn.assign(tileCount, 0);
    m_bandLowest.assign(static_cast<std::size_t>(m_tilesY), kNothing);
    m_bandRedrawn.assign(static_cast<std::size_t>(m_tilesY), 0);
    m_drawFrom.resize(tileCount);
    m_fromCache.assign(tileCount, 0);
    m_under.resize(tileCount);
    m_pixelsRedrawn = 0;
    for (std::size_t t = 0; t < tileCount; ++t) {
        // Most tiles are not dirty: eight at a time past those.
        if (t + 8 <= tileCount && NoneOfEight(m_dirty.data() + t)) {
            t += 7;
            continue;
        }
        // Each tile's running hashes are a block of their own: ask for those
        // of a tile a few ahead, so the comparison with last frame's does
        // not wait on memory tile after tile.
        if (t + kAhead < tileCount && m_dirty[t + kAhead]) __builtin_prefetch(m_prefixes[t + kAhead].data());
        if (!m_dirty[t]) continue;
        const int n = static_cast<int>(m_listLength[t]);
        const int* entries = m_listEntries.data() + m_listAt[t];
        m_prefix.resize(static_cast<std::size_t>(n));
        std::uint64_t* prefix = m_prefix.data();
        std::uint64_t h = kEmptyList;
        for (int k = 0; k < n; ++k) prefix[k] = h = Chain(h, m_hashes[static_cast<std::size_t>(entries[k])]);
        // The hash of the list's first k quads.
        const auto head = [&](int k) { return k == 0 ? kEmptyList : prefix[k - 1]; };
        Tile& tile = m_tiles[t];
        std::vector<std::uint64_t>& before = m_prefixes[t];  // last frame's, kept
        if (tile.count == n && tile.hash == h && tile.cached == tile.limit) continue;
        const PixelRect rect = TileRect(static_cast<int>(t % m_tilesX), static_cast<int>(t / m_tilesX));

        if (tile.count == n && tile.hash == h) {
            // Unchanged: once it has stayed so for a while, cache all of it
            // (or all under its dimming).
            if ((tile.settled += settleStep) >= kSettleFrames) {
                if (tile.limit == n) CopyTile(m_canvas, m_cache, rect);
                else if (tile.cached >= 0 && tile.cached < tile.limit) DrawRange(m_cache, rect, entries, tile.cached, tile.limit);
                else {
                    const int cover = TopCover(entries, 0, tile.limit, rect);
                    if (cover < 0) {
                        m_cache.SetClip(rect.x, rect.y, rect.w, rect.h);
                        m_cache.ClearRect(m_clear);
                        m_cache.ResetClip();
                    }
                    DrawRange(m_cache, rect, entries, std::max(cover, 0), tile.limit);
                }
                tile.cached = tile.limit;
                tile.cachedHash = head(tile.limit);
                tile.settled = 0;
            }
            continue;
        }

        // How many of its first quads are as they were last frame.
        int same = 0;
        if (tile.count > 0) {
            const int limit = std::min(n, static_cast<int>(before.size()));
            while (same < limit && before[static_cast<std::size_t>(same)] == prefix[same]) ++same;
        }
        // Kept for next frame by handing over the buffer (`prefix` still
        // points into it): on a whole-screen change every tile's list would
        // otherwise be copied.
        before.swap(m_prefix);
        const bool cacheValid = tile.cached >= 0 && tile.cached <= n && head(tile.cached) == tile.cachedHash;
        // The cache stops under the tile's dimming, unless it holds that
        // already (it is then kept as it is, as before the dimming came).
        int limit = m_bandHasFill[t / static_cast<std::size_t>(m_tilesX)] ? TopFill(entries, n, rect) : n;
        if (cacheValid && tile.cached > limit) limit = n;
        const int reach = std::min(same, limit);
        if (!cacheValid) {
            // A cached quad changed: rebuild the cache from the quads below it.
            const int cover = TopCover(entries, 0, reach, rect);
            if (cover < 0) {
                m_cache.SetClip(rect.x, rect.y, rect.w, rect.h);
                m_cache.ClearRect(m_clear);
                m_cache.ResetClip();
            }
            DrawRange(m_cache, rect, entries, std::max(cover, 0), reach);
            tile.cached = reach;
            tile.cachedHash = head(reach);
            tile.settled = 0;
        } else if (reach > tile.cached) {
            // Quads above the cache have stayed while something over them moves.
            if (++tile.settled >= kSettleFrames) {
                DrawRange(m_cache, rect, entries, tile.cached, reach);
                tile.cached = reach;
                tile.cachedHash = head(reach);
                tile.settled = 0;
            }
        } else {
            tile.settled = 0;
        }
        // The tile is drawn from its cached picture, or from a quad that
        // hides everything below it, up; the drawing itself is done a band
        // of tiles at a time below.
        const int cover = TopCover(entries, tile.cached, n, rect);
        // A tile hidden by one of its quads shows only that quad and those
        // over it: when they are the ones it shows already, whatever changed
        // below (a fading backdrop under a panel) leaves it as it is.
        std::uint64_t shown = 0;
        if (cover >= 0) {
            shown = kCoveredList;
            for (int k = cover; k < n; ++k) shown = Chain(shown, m_hashes[static_cast<std::size_t>(entries[k])]);
            if (shown == tile.shown) {
                tile.count = n;
                tile.hash = h;
                tile.limit = limit;
                continue;
            }
        }
        tile.shown = shown;
        const int from = cover >= 0 ? cover : tile.cached;
        m_fromCache[t] = cover < 0;  // copied when its band is drawn
        m_drawFrom[t] = from < n ? entries[from] : kNothing;
        m_under[t] = 0;
        if (cover < 0 && from < n && (from == limit || Fills(m_current[static_cast<std::size_t>(entries[from])], rect))) {
            // The first quad over the cached picture is a plain see-through
            // colour over the whole tile: laid on as the picture is copied.
            m_under[t] = m_current[static_cast<std::size_t>(entries[from])].fillColour;
            m_drawFrom[t] = from + 1 < n ? entries[from + 1] : kNothing;
        }
        tile.count = n;
        tile.hash = h;
        tile.limit = limit;
        redrawn[t] = 1;
        const std::size_t band = t / static_cast<std::size_t>(m_tilesX);
        m_bandRedrawn[band] = 1;
        m_bandLowest[band] = std::min(m_bandLowest[band], m_drawFrom[t]);
        m_pixelsRedrawn += static_cast<std::int64_t>(rect.w) * rect.h;
    }
    // The tiles whose cache is still settling, visited next frame whatever
    // moves: only a tile visited now can be one (the others were not
    // settling, or they would have been visited), and a list of them spares
    // every frame a walk through every tile's state (8,000 tiles on a phone).
    m_settling.clear();
    for (std::size_t t = 0; t < tileCount; ++t) {
        if (t + 8 <= tileCount && NoneOfEight(m_dirty.data() + t)) {
            t += 7;
            continue;
        }
        if (m_dirty[t] && m_tiles[t].cached != m_tiles[t].limit) m_settling.push_back(static_cast<std::uint32_t>(t));
    }
    DrawBands();
    if (m_pixelsRedrawn * 2 > static_cast<std::int64_t>(m_canvas.Width()) * m_canvas.Height()) FrameNote("big-redraw");
    BuildDamage(redrawn);
}

void DamageCanvas::BuildDamage(const std::vector<std::uint8_t>& redrawn) {
    m_damage.clear();
    // Runs of redrawn tiles per tile row; a run exactly below one of the
    // last row's runs extends it.
    std::vector<std::size_t>& open = m_open;
    std::vector<std::size_t>& next = m_next;
    open.clear();
    for (int ty = 0; ty < m_tilesY; ++ty) {
        next.clear();
        if (!m_bandRedrawn[static_cast<std::size_t>(ty)]) {
            open.clear();
            continue;
        }
        for (int tx = 0; tx < m_tilesX;) {
            if (!redrawn[static_cast<std::size_t>(ty) * m_tilesX + tx]) {
                ++tx;
                continue;
            }
            const int from = tx;
            while (tx < m_tilesX && redrawn[static_cast<std::size_t>(ty) * m_tilesX + tx]) ++tx;
            const PixelRect first = TileRect(from, ty), last = TileRect(tx - 1, ty);
            const PixelRect run{first.x, first.y, last.x + last.w - first.x, first.h};
            bool extended = false;
            for (std::size_t i : open) {
                PixelRect& above = m_damage[i];
                if (above.x == run.x && above.w == run.w && above.y + above.h == run.y) {
                    above.h += run.h;
                    next.push_back(i);
                    extended = true;
                    break;
                }
            }
            if (!extended) {
                m_damage.push_back(run);
                next.push_back(m_damage.size() - 1);
            }
        }
        open.swap(next);
    }
}

}  // namespace engine
