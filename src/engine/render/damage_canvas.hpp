// A software canvas that redraws only what changed. Each frame's quads are
// recorded; at the end the frame is compared with the previous one (quads
// by value: place, texture, region, tint), and only the screen rectangles
// covered by quads that appeared or went away are cleared and redrawn
// (with every quad that touches them, in order). A frame equal to the last
// one costs no drawing at all. When the order of the quads that stayed has
// changed, or the size or background did, the whole frame is redrawn.
//
// This is how the windowed software renderer stays within its budget: the
// settled board and the panels are drawn once; the moving things cost only
// their own area.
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
    DamageCanvas(int width, int height) : m_canvas(width, height) {}

    int Width() const override { return m_canvas.Width(); }
    int Height() const override { return m_canvas.Height(); }
    void Begin(Color clear) override;
    void DrawQuad(const QuadDesc& quad) override;
    void End() override;

    void Resize(int width, int height);
    const SoftwareCanvas& Canvas() const { return m_canvas; }
    // The rectangles redrawn by the last End (empty when nothing changed).
    const std::vector<PixelRect>& Damage() const { return m_damage; }

private:
    struct Record {
        QuadDesc quad;
        RadialFill radial;
        bool hasRadial = false;
        std::uint64_t textureId = 0;
        std::uint64_t hash = 0;
        PixelRect box;
    };
    static std::uint64_t Hash(const Record& r);
    void AddDamage(const PixelRect& box);
    void Redraw(const PixelRect& rect);

    SoftwareCanvas m_canvas;
    std::vector<Record> m_previous;
    std::vector<Record> m_current;
    std::vector<PixelRect> m_damage;
    Color m_clear;
    Color m_previousClear{-1, -1, -1, -1};
    bool m_full = true;
};

}  // namespace engine
