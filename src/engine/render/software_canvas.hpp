// The software renderer: rasterises quads into a frame in memory, pixels
// 0xAARRGGBB premultiplied, row by row from the top. Sampling is nearest
// texel, blending is premultiplied "over" in integers, so the same calls
// give the same bytes on every run (headless screenshots compare equal).
//
// Cost: one pass over each quad's covered pixels; fully transparent texels
// are skipped and opaque untinted texels are copied, so sprites with large
// clear borders cost little. The blend of plain-tinted quads runs four
// pixels at a time with SSE2 where the machine has it (eight with AVX2);
// the plain path gives the same bytes.
//
// A clip changes which pixels are drawn, never their values: texels are
// chosen from the pixel's place on the whole canvas, so drawing a frame in
// clipped pieces gives exactly the frame drawn whole.
#pragma once

#include "engine/render/render_backend.hpp"

#include <cstdint>
#include <string>
#include <span>
#include <vector>

namespace engine {

class SoftwareCanvas : public RenderBackend {
public:
    SoftwareCanvas(int width, int height);
    // A copy would draw into the original's pixels; a move keeps them.
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;
    SoftwareCanvas(SoftwareCanvas&&) = default;
    SoftwareCanvas& operator=(SoftwareCanvas&&) = default;

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void Begin(Color clear) override;
    void DrawQuad(const QuadDesc& quad) override;
    void End() override {}

    void Resize(int width, int height);
    // Draws into `pixels` (width x height words, rows end to end, kept
    // alive by the caller) instead of a buffer of its own, filled black as a
    // new canvas is: a window's own surface, so that a frame needs no copy
    // to be shown. Resize goes back to a buffer of its own.
    void DrawInto(std::uint32_t* pixels, int width, int height);
    bool OwnsPixels() const { return m_owns; }
    // A new frame begins (Begin says so itself): tints asked for again from
    // now on are worth keeping.
    static void NextFrame();
    // Limits drawing and clearing to a rectangle of pixels (x, y, w, h);
    // ResetClip draws everywhere again.
    void SetClip(int x, int y, int w, int h);
    void ResetClip() { SetClip(0, 0, m_width, m_height); }
    void ClearRect(Color clear);
    std::span<const std::uint32_t> Pixels() const { return {m_pixels, static_cast<std::size_t>(m_width) * m_height}; }
    std::uint32_t* MutablePixels() { return m_pixels; }
    // Four pixels at a time where SSE2 is there (default), or one by one.
    void SetVectorised(bool on) { m_vectorised = on; }
    // With SetVectorised: eight at a time where the machine has AVX2
    // (default), or four. Every choice gives the same bytes.
    void SetWideVectors(bool on);
    static bool HasWideVectors();
    std::uint32_t Pixel(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    // Whether drawing the quad gives every pixel of the rectangle (x, y, w,
    // h) an opaque colour of the quad's own, whatever lies below: the quad
    // covers the rectangle with a margin, its tint is opaque and so are all
    // the texels it shows there. Conservative: false when unsure.
    static bool CoversOpaquely(const QuadDesc& quad, int x, int y, int w, int h);
    // Whether the quad is drawn as one plain colour (a single texel, one
    // tint, no pie), and that colour as it is blended.
    static bool PlainColour(const QuadDesc& quad, std::uint32_t& colour);
    // dst = src with `colour` blended over it, n pixels: what a copy of src
    // under a plain quad that covers it gives, in one pass.
    static void CopyUnder(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t colour);
    // The same test made ready once for a quad asked about for many
    // rectangles (the tiles under it).
    class CoverTest {
    public:
        CoverTest() = default;
        // shapeOnly: whether the quad reaches every pixel of a rectangle,
        // whatever its tint and texels.
        explicit CoverTest(const QuadDesc& quad, bool shapeOnly = false);
        bool Covers(int x, int y, int w, int h) const;

    private:
        bool m_shapeOnly = false;
        bool m_possible = false;  // opaque tint (unless shapeOnly), not a pie, not degenerate
        const Texture* m_texture = nullptr;
        Vec2 m_origin;
        float m_sdx = 0, m_sdy = 0, m_tdx = 0, m_tdy = 0;
        float m_uSpan = 0, m_vSpan = 0, m_uBase = 0, m_vBase = 0;
        int m_tw = 0, m_th = 0;
        // The texture's block map, kept while the cache holds it.
        mutable const void* m_blocks = nullptr;
        mutable std::uint64_t m_evictions = 0;
    };
    // Opaque RGB PNG of the frame (libpng, fixed settings, so equal frames
    // give equal files). False with an error line.
    bool SavePng(const std::string& path) const;

private:
    int m_width;
    int m_height;
    int m_clipX0 = 0, m_clipY0 = 0, m_clipX1 = 0, m_clipY1 = 0;
    std::vector<std::uint32_t> m_own;  // the pixels, unless drawn into a buffer given
    std::uint32_t* m_pixels = nullptr;
    bool m_owns = true;
    bool m_vectorised = true;
    bool m_wide = false;
};

// Writes ARGB pixels as an opaque RGB PNG (libpng, fixed settings, so equal
// pixels give equal files). False with an error line.
bool WritePng(const std::string& path, int width, int height, std::span<const std::uint32_t> argb);

}  // namespace engine
