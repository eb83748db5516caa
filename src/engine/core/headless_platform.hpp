// No window, no display: frames go to the software canvas at the 1080 x 1920
// reference size, and pointer events come only from a touch script.
#pragma once

#include "engine/core/platform.hpp"
#include "engine/render/software_canvas.hpp"

namespace engine {

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform(int width = 1080, int height = 1920) : m_canvas(width, height) {}
    bool IsHeadless() const override { return true; }
    int Width() const override { return m_canvas.Width(); }
    int Height() const override { return m_canvas.Height(); }
    bool PollEvents(Input&) override { return true; }
    RenderBackend& Backend() override { return m_canvas; }
    void Present() override {}
    const SoftwareCanvas* Canvas() const override { return &m_canvas; }
    double Now() const override { return 0; }
    std::string RendererName() const override { return "software (headless)"; }

private:
    SoftwareCanvas m_canvas;
};

}  // namespace engine
