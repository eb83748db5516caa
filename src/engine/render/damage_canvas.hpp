// A software canvas that redraws only what changed, in tiles of 16 x 16
// pixels, over a cached layer of what has settled.
//
// Each frame's quads are recorded and compared by value (place, texture,
// region, tint) with the last frame's: the quads that are new, gone or out
// of their old drawing order mark the tiles their boxes touch. Only those
// tiles get their ordered list of quads built and compared with the last
// one, and a tile is redrawn only when that list differs, so scattered
// small effects cost their own tiles and never merge into one large area,
// and a frame where little moves costs little however much is on screen.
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
// Each quad is drawn once per run of neighbouring redrawn tiles of a band
// of tiles, clipped to the run.
//
// The result is the same picture, pixel for pixel, as drawing every quad
// of the frame onto a cleared SoftwareCanvas of the same size.
#pragma once

#include "engine/render/software_canvas.hpp"

#include <cstdint>
#include <utility>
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

    // Back to pixels of its own at that size (also when it drew elsewhere).
    void Resize(int width, int height);
    // The frames are drawn straight into `pixels` (a window's surface; see
    // SoftwareCanvas::DrawInto), every tile anew from the next frame on.
    void DrawInto(std::uint32_t* pixels, int width, int height);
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
        // One see-through colour over whole tiles (a panel's dim mask):
        // laid over a tile's cached picture as the picture is copied.
        bool mayFill = false;
        std::uint32_t fillColour = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels it may touch
        std::uint64_t hash = 0;
        int tx0 = 0, ty0 = 0, tx1 = 0, ty1 = 0;  // tiles touched, inclusive
        // Made ready the first time a tile asks whether the quad hides it.
        mutable bool coverReady = false;
        mutable SoftwareCanvas::CoverTest cover;
        mutable bool fillReady = false;
        mutable SoftwareCanvas::CoverTest fill;  // by its shape alone
    };
    struct Tile {
        std::uint64_t hash = 0;  // of the whole list last frame
        int count = -1;          // quads in the list last frame; -1: never drawn
        int cached = -1;         // quads in the cached picture; -1: none
        std::uint64_t cachedHash = 0;
        int settled = 0;         // frames the list's first `cached`+ quads stayed
        // How far the cache may reach in last frame's list: below its top
        // see-through colour over the whole tile (a panel's dimming), or
        // all of it. The cache keeps what is under the dimming, so the
        // frame a panel closes copies the tiles back instead of drawing
        // everything under it again.
        int limit = -1;
        // When the tile was last drawn from a quad that hides it: the hash of
        // that quad and those over it, which alone make what it shows. 0
        // otherwise.
        std::uint64_t shown = 0;
    };
    static std::uint64_t Hash(const Record& r);
    void Reset();
    PixelRect TileRect(int tx, int ty) const;
    // The highest of entries [from, to) that hides the whole tile, or -1.
    int TopCover(const int* entries, int from, int to, const PixelRect& tile) const;
    // Whether the record is one see-through colour over every pixel of the tile.
    bool Fills(const Record& r, const PixelRect& tile) const;
    // The highest of entries [0, n) that Fills the tile, or n.
    int TopFill(const int* entries, int n, const PixelRect& tile) const;
    void DrawRange(SoftwareCanvas& target, const PixelRect& clip, const int* entries, int from, int to);
    void DrawBands();
    // Sets m_changed and m_previousChanged: the quads of this frame and of
    // the last that are not the same quad in the same drawing order.
    void MatchPrevious();
    // With `under`, that colour is blended over the copy on the way.
    void CopyTile(const SoftwareCanvas& from, SoftwareCanvas& to, const PixelRect& r, std::uint32_t under = 0);
    void BuildDamage(const std::vector<std::uint8_t>& redrawn);

    SoftwareCanvas m_canvas;  // the frame shown
    SoftwareCanvas m_cache;   // per tile: the cached first quads
    int m_tilesX = 0, m_tilesY = 0;
    std::vector<Tile> m_tiles;
    std::vector<Record> m_current;
    struct TileRange {
        int tx0, ty0, tx1, ty1;
    };
    // Per tile: this frame's list (indices into m_current; current only for
    // the tiles visited), m_listLength[t] entries of m_listEntries from
    // m_listAt[t], and the running hash of its list after each entry (kept
    // from the frame the tile was last visited).
    std::vector<int> m_listEntries;
    std::vector<std::uint32_t> m_listAt, m_listLength;
    std::vector<std::vector<std::uint64_t>> m_prefixes;
    std::vector<std::uint64_t> m_prefix;    // scratch: the tile's new running hashes
    std::vector<std::uint64_t> m_hashes;    // m_current's hashes, packed
    std::vector<std::uint64_t> m_previousHashes;
    std::vector<TileRange> m_ranges, m_previousRanges;  // this frame's quads, last frame's
    // Per quad of this frame: its pixel box when it may hide a tile, else
    // empty (a box no tile fits in).
    struct CoverBox {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = 0, y1 = 0;
    };
    std::vector<CoverBox> m_coverBoxes;
    std::vector<std::uint8_t> m_mayFill;    // per quad of this frame, packed
    std::vector<std::uint8_t> m_bandHasFill;  // per band: whether any of its quads may fill a tile
    std::vector<std::uint8_t> m_dirty;      // per tile, this frame
    std::vector<std::uint32_t> m_settling;  // tiles whose cache stops short of their limit
    std::vector<std::uint8_t> m_changed, m_previousChanged;
    // Scratch for MatchPrevious.
    std::vector<std::pair<std::uint64_t, int>> m_sorted;
    std::vector<std::uint8_t> m_taken;
    std::vector<int> m_pairedWith, m_tails, m_link;
    bool m_fullPass = true;  // every tile is visited (first frame, after a reset)
    int m_quietFrames = 0;
    std::vector<std::uint8_t> m_redrawn;   // per tile, this frame
    // Per redrawn tile: the first quad (index into m_current) drawn over
    // what the tile starts from, or kNothing.
    static constexpr int kNothing = 1 << 30;
    std::vector<int> m_drawFrom;
    // Per redrawn tile: whether it starts from its cached picture, and the
    // colour laid over that picture as it is copied (0: none).
    std::vector<std::uint8_t> m_fromCache;
    std::vector<std::uint32_t> m_under;
    // Per band of tiles: whether any was redrawn, and the lowest m_drawFrom.
    std::vector<std::uint8_t> m_bandRedrawn;
    std::vector<int> m_bandLowest;
    // The quads that reach each band, in drawing order: m_bandQuads from
    // m_bandStart[band] up to m_bandStart[band + 1].
    std::vector<int> m_bandStart, m_bandFill, m_bandQuads;
    std::vector<std::size_t> m_open, m_next;  // scratch for BuildDamage
    std::vector<PixelRect> m_damage;
    std::int64_t m_pixelsRedrawn = 0;
    Color m_clear;
    Color m_previousClear{-1, -1, -1, -1};
};

}  // namespace engine
