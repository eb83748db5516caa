// A software canvas that redraws only what changed, in tiles of 16 x 16
// pixels, over a cached layer of what has settled.
//
// Each frame's quads are recorded and sorted into the tiles their boxes
// touch, in drawing order. A tile is redrawn only when its ordered list of
// quads (compared by value: place, texture, region, tint) differs from the
// last frame's, so scattered small effects cost their own tiles and never
// merge into one large area.
//
// Every tile also keeps, in a second buffer, the picture of the first
// quads of its list that have stayed the same for a while (the backdrop and
// the settled board under a passing effect). Redrawing a tile copies that
// cached picture and draws only the quads above it. When one of the cached
// quads changes (a bubble pops or falls), the tile's cache is rebuilt from
// the quads below the change; a tile that has not changed for a few frames
// caches its whole picture.
//
// A quad that covers a whole tile with opaque texels hides everything
// below it there: the tile is drawn from that quad up, without the cached
// picture or the quads under it.
//
// The result is the same picture, pixel for pixel, as drawing every quad
// of the frame onto a cleared SoftwareCanvas of the same size.
#pragma once

#include "engine/render/software_canvas.hpp"

#include <cstdint>
#include <vector>

namespace engine {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class DamageCanvas : public RenderBackend {
public:
    static constexpr int kTile = 16;
    // Frames a tile's list must keep its first quads before they are cached.
    static constexpr int kSettleFrames = 8;

    DamageCanvas(int width, int height);

    int Width() const override { return m_canvas.Width(); }
    int Height() const override { return m_canvas.Height(); }
    void Begin(Color clear) override;
    void DrawQuad(const QuadDesc& quad) override;
    void End() override;

    void Resize(int width, int height);
    const SoftwareCanvas& Canvas() const { return m_canvas; }
    // The rectangles redrawn by the last End (empty when nothing changed):
    // runs of redrawn tiles, merged across rows where they line up.
    const std::vector<PixelRect>& Damage() const { return m_damage; }
    // Pixels of the tiles redrawn by the last End.
    std::int64_t PixelsRedrawn() const { return m_pixelsRedrawn; }

private:
    struct Record {
        QuadDesc quad;
        RadialFill radial;
        bool hasRadial = false;
        bool mayCover = false;  // large and opaque enough to hide a tile
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels it may touch
        std::uint64_t hash = 0;
        int tx0 = 0, ty0 = 0, tx1 = 0, ty1 = 0;  // tiles touched, inclusive
    };
    struct Tile {
        std::uint64_t hash = 0;  // of the whole list last frame
        int count = -1;          // quads in the list last frame; -1: never drawn
        int cached = -1;         // quads in the cached picture; -1: none
        std::uint64_t cachedHash = 0;
        int settled = 0;         // frames the list's first `cached`+ quads stayed
    };
    static std::uint64_t Hash(const Record& r);
    void Reset();
    PixelRect TileRect(int tx, int ty) const;
    // The highest of entries [from, to) that hides the whole tile, or -1.
    int TopCover(const int* entries, int from, int to, const PixelRect& tile) const;
    void DrawRange(SoftwareCanvas& target, const PixelRect& clip, const int* entries, int from, int to);
    void DrawBands();
    void CopyTile(const SoftwareCanvas& from, SoftwareCanvas& to, const PixelRect& r);
    void BuildDamage(const std::vector<std::uint8_t>& redrawn);

    SoftwareCanvas m_canvas;  // the frame shown
    SoftwareCanvas m_cache;   // per tile: the cached first quads
    int m_tilesX = 0, m_tilesY = 0;
    std::vector<Tile> m_tiles;
    std::vector<Record> m_current;
    // This frame's lists: entries of tile t are m_entries[m_start[t] .. m_start[t+1]).
    std::vector<int> m_start;
    std::vector<int> m_entries;
    std::vector<int> m_fill;               // scratch for sorting into tiles
    std::vector<std::uint64_t> m_hashes;   // m_current's hashes, packed
    std::vector<std::uint64_t> m_previousHashes;
    int m_quietFrames = 0;
    std::vector<std::uint8_t> m_redrawn;   // per tile, this frame
    // Per redrawn tile: the first quad (index into m_current) drawn over
    // what the tile starts from, or kNothing.
    static constexpr int kNothing = 1 << 30;
    std::vector<int> m_drawFrom;
    // Running hash of each tile's list after each entry, this frame and last.
    std::vector<std::uint64_t> m_prefix;
    std::vector<std::uint64_t> m_previousPrefix;
    std::vector<int> m_previousStart;
    std::vector<PixelRect> m_damage;
    std::int64_t m_pixelsRedrawn = 0;
    Color m_clear;
    Color m_previousClear{-1, -1, -1, -1};
};

}  // namespace engine
