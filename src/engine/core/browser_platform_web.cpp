// The browser's platform: the page's canvas, drawn by our software renderer
// at the device's own pixels (a phone at a device pixel ratio of 2.6 gets a
// canvas 2.6 times its CSS size, as sharp as a native window), and the
// page's touches and mouse as the pointer.
//
// The page owns the canvas's size (it follows the viewport and the pixel
// ratio) and queues pointer events in canvas pixels; each frame reads both.
// The game gets the largest 9:16 area of the canvas, centred, with black
// bars beside it (a phone taller than 16:9 gets them above and below), and
// the touches are mapped into that area. Only the rectangles the damage
// canvas redrew are put on the canvas, so a frame where little moves costs
// little here too.
#include "common/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/render/damage_canvas.hpp"

#include <emscripten.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// What the page queues, three numbers an event: kind, x, y.
enum PageEvent { kDown = 0, kMove = 1, kUp = 2, kHidden = 3, kShown = 4 };

EM_JS(void, vexel_page_size, (int* width, int* height), {
    const page = Module.vexelPage;
    HEAP32[width >> 2] = page ? page.canvas.width : 1080;
    HEAP32[height >> 2] = page ? page.canvas.height : 1920;
});

EM_JS(int, vexel_page_take_events, (float* out, int capacity), {
    const page = Module.vexelPage;
    if (!page) return 0;
    const n = Math.min(capacity, Math.floor(page.events.length / 3));
    for (let i = 0; i < n * 3; ++i) HEAPF32[(out >> 2) + i] = page.events[i];
    page.events.splice(0, n * 3);
    return n;
});

// RGBA rows of one rectangle onto the canvas.
EM_JS(void, vexel_page_put, (const unsigned char* rgba, int x, int y, int w, int h), {
    const page = Module.vexelPage;
    if (!page) return;
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
    page.context.putImageData(new ImageData(pixels, w, h), x, y);
});

// Each frame's time in Present (ms), beside the whole frame's (the benchmark).
EM_JS(void, vexel_page_present_time, (double ms), {
    const page = Module.vexelPage;
    if (page && page.presentTimes) page.presentTimes.push(ms);
});

// A new game area: the bars around it are painted once, and the page (and
// its tests) can tell where the game is.
EM_JS(void, vexel_page_area, (int x, int y, int w, int h), {
    const page = Module.vexelPage;
    if (!page) return;
    page.area = { x: x, y: y, width: w, height: h };
    page.context.fillStyle = "#000";
    page.context.fillRect(0, 0, page.canvas.width, page.canvas.height);
});

class BrowserPlatform : public Platform {
public:
    BrowserPlatform() : m_canvas(1, 1) { Fit(); }
    bool IsHeadless() const override { return false; }
    int Width() const override { return m_canvas.Width(); }
    int Height() const override { return m_canvas.Height(); }
    RenderBackend& Backend() override { return m_canvas; }
    const SoftwareCanvas* Canvas() const override { return &m_canvas.Canvas(); }
    double Now() const override { return emscripten_get_now() / 1000.0; }
    std::string RendererName() const override { return "software (page canvas)"; }
    std::int64_t PixelsRedrawn() const override { return m_canvas.PixelsRedrawn(); }

    bool PollEvents(Input& input) override {
        Fit();
        float events[3 * 64];
        for (int n; (n = vexel_page_take_events(events, 64)) > 0;) {
            for (int i = 0; i < n; ++i) Take(input, static_cast<int>(events[3 * i]), {events[3 * i + 1], events[3 * i + 2]});
        }
        return true;
    }

    void Present() override {
        const double start = emscripten_get_now();
        for (const PixelRect& d : m_canvas.Damage()) {
            const int w = std::min(d.w, Width() - d.x), h = std::min(d.h, Height() - d.y);
            if (w <= 0 || h <= 0) continue;
            m_rgba.resize(static_cast<std::size_t>(w) * h * 4);
            const auto src = m_canvas.Canvas().Pixels();
            unsigned char* to = m_rgba.data();
            for (int y = 0; y < h; ++y) {
                const std::uint32_t* from = src.data() + static_cast<std::size_t>(d.y + y) * Width() + d.x;
                for (int x = 0; x < w; ++x, to += 4) {
                    const std::uint32_t p = from[x];
                    to[0] = static_cast<unsigned char>(p >> 16);
                    to[1] = static_cast<unsigned char>(p >> 8);
                    to[2] = static_cast<unsigned char>(p);
                    to[3] = 255;
                }
            }
            vexel_page_put(m_rgba.data(), m_x + d.x, m_y + d.y, w, h);
        }
        vexel_page_present_time(emscripten_get_now() - start);
    }

private:
    void Take(Input& input, int kind, Vec2 onCanvas) {
        // A finger that slides onto a bar stays at the game's edge.
        const Vec2 at{std::clamp(onCanvas.x - static_cast<float>(m_x), 0.0f, static_cast<float>(Width() - 1)),
                      std::clamp(onCanvas.y - static_cast<float>(m_y), 0.0f, static_cast<float>(Height() - 1))};
        switch (kind) {
            case kDown: input.Queue({PointerEventKind::Down, at}); break;
            case kMove: input.Queue({PointerEventKind::Move, at}); break;
            case kUp: input.Queue({PointerEventKind::Up, at}); break;
            case kHidden: PushAppEvent(AppEvent::Minimized); break;
            case kShown: PushAppEvent(AppEvent::Restored); break;
            default: break;
        }
    }

    // A new canvas size (a turned phone, a resized window, a new pixel
    // ratio) clears the canvas: every tile is drawn anew.
    void Fit() {
        int cw = 0, ch = 0;
        vexel_page_size(&cw, &ch);
        cw = std::max(1, cw);
        ch = std::max(1, ch);
        if (cw == m_canvasWidth && ch == m_canvasHeight) return;
        m_canvasWidth = cw;
        m_canvasHeight = ch;
        // The largest 9:16 area, in whole pixels.
        int w = std::min(cw, ch * 9 / 16);
        int h = std::min(ch, w * 16 / 9);
        w = std::max(1, w);
        h = std::max(1, h);
        m_x = (cw - w) / 2;
        m_y = (ch - h) / 2;
        m_canvas.Resize(w, h);
        vexel_page_area(m_x, m_y, w, h);
        common::LogInfo("page canvas " + std::to_string(cw) + " x " + std::to_string(ch) + " device pixels, the game " +
                        std::to_string(w) + " x " + std::to_string(h) + " of them");
    }

    DamageCanvas m_canvas;
    int m_canvasWidth = 0, m_canvasHeight = 0;
    int m_x = 0, m_y = 0;  // where the game's area starts on the canvas
    std::vector<unsigned char> m_rgba;  // kept: no allocation per frame
};

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(const EngineConfig&) { return std::make_unique<BrowserPlatform>(); }

}  // namespace engine
