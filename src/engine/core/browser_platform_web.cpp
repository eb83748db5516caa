// The browser's platform: the page's canvas, drawn by our software renderer
// at the device's own pixels (a phone at a device pixel ratio of 2.6 gets a
// canvas 2.6 times its CSS size, as sharp as a native window), and the
// page's touches and mouse as the pointer.
//
// The page owns the canvas's size (it follows the viewport and the pixel
// ratio) and queues pointer events in CSS pixels of the canvas; each frame
// reads both. The game gets the canvas's letterbox, as a native window does:
// the largest 9:16 area, centred, with bars in the board's colour beside it
// (a phone taller than 16:9 gets them above and below), and the touches go
// through the same letterbox into that area. Only the rectangles the damage
// canvas redrew are put on the canvas, so a frame where little moves costs
// little here too.
#include "common/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/render/damage_canvas.hpp"
#include "engine/render/letterbox.hpp"

#include <emscripten.h>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// What the page queues, three numbers an event: kind, x, y (CSS pixels
// from the canvas's top left).
enum PageEvent { kDown = 0, kMove = 1, kUp = 2, kHidden = 3, kShown = 4 };

// The canvas in device pixels and in CSS pixels.
EM_JS(void, vexel_page_size, (int* width, int* height, int* cssWidth, int* cssHeight), {
    const page = Module.vexelPage;
    HEAP32[width >> 2] = page ? page.canvas.width : 1080;
    HEAP32[height >> 2] = page ? page.canvas.height : 1920;
    HEAP32[cssWidth >> 2] = page ? page.cssWidth : 1080;
    HEAP32[cssHeight >> 2] = page ? page.cssHeight : 1920;
});

EM_JS(int, vexel_page_take_events, (float* out, int capacity), {
    const page = Module.vexelPage;
    if (!page) return 0;
    const n = Math.min(capacity, Math.floor(page.events.length / 3));
    for (let i = 0; i < n * 3; ++i) HEAPF32[(out >> 2) + i] = page.events[i];
    page.events.splice(0, n * 3);
    return n;
});

// One rectangle (x, y, w, h) of the game's RGBA frame (width x height, at
// `rgba`) onto the canvas, the frame's top left at (left, top). The frame's
// ImageData is made once and kept while it still views the heap there (a
// grown heap is a new buffer): an ImageData for every rectangle of every
// frame cost the page more than copying its pixels.
EM_JS(void, vexel_page_put, (const unsigned char* rgba, int width, int height, int left, int top, int x, int y, int w, int h), {
    const page = Module.vexelPage;
    if (!page) return;
    let frame = page.frameImage;
    if (!frame || page.frameAt !== rgba || frame.width !== width || frame.height !== height ||
        frame.data.buffer !== HEAPU8.buffer) {
        frame = page.frameImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
        page.frameAt = rgba;
    }
    page.context.putImageData(frame, left, top, x, y, w, h);
});

// Each frame's time in Present (ms), beside the whole frame's (the benchmark).
EM_JS(void, vexel_page_present_time, (double ms), {
    const page = Module.vexelPage;
    if (page && page.presentTimes) page.presentTimes.push(ms);
});

// Where the game is on the canvas, for the page and its tests.
EM_JS(void, vexel_page_area, (int x, int y, int w, int h), {
    const page = Module.vexelPage;
    if (page) page.area = { x: x, y: y, width: w, height: h };
});

// One bar, in 0xRRGGBB.
EM_JS(void, vexel_page_fill, (int x, int y, int w, int h, int rgb), {
    const page = Module.vexelPage;
    if (!page) return;
    page.context.fillStyle = "#" + (rgb & 0xFFFFFF).toString(16).padStart(6, "0");
    page.context.fillRect(x, y, w, h);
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
    void SetBarColour(Color colour) override {
        const std::uint32_t bars = Letterbox::BarPixel(colour);
        if (bars == m_barColour) return;
        m_barColour = bars;
        m_barsDirty = true;
    }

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
        if (m_barsDirty) PaintBars();
        const PixelBox& g = m_box.Game();
        const std::size_t width = static_cast<std::size_t>(Width());
        m_rgba.resize(width * static_cast<std::size_t>(Height()));
        const std::uint32_t* const src = m_canvas.Canvas().Pixels().data();
        for (const PixelRect& d : m_canvas.Damage()) {
            const int w = std::min(d.w, Width() - d.x), h = std::min(d.h, Height() - d.y);
            if (w <= 0 || h <= 0) continue;
            // Each changed rectangle in place in the RGBA frame, then onto the canvas.
            for (int y = d.y; y < d.y + h; ++y)
                ToRgba(src + y * width + d.x, m_rgba.data() + y * width + d.x, w);
            vexel_page_put(reinterpret_cast<const unsigned char*>(m_rgba.data()), Width(), Height(), g.x, g.y, d.x, d.y,
                           w, h);
        }
        vexel_page_present_time(emscripten_get_now() - start);
    }

private:
    // 0xAARRGGBB words to the bytes R, G, B, A (a little-endian word
    // 0xAABBGGRR), always opaque: one byte shuffle for four pixels.
    static void ToRgba(const std::uint32_t* from, std::uint32_t* to, int n) {
        int x = 0;
#if defined(__wasm_simd128__)
        const v128_t opaque = wasm_i32x4_splat(static_cast<int>(0xFF000000u));
        for (; x + 4 <= n; x += 4) {
            const v128_t p = wasm_v128_load(from + x);
            wasm_v128_store(to + x, wasm_v128_or(wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15), opaque));
        }
#endif
        for (; x < n; ++x) {
            const std::uint32_t p = from[x];
            to[x] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
        }
    }

    void Take(Input& input, int kind, Vec2 onPage) {
        // A finger that slides onto a bar stays at the game's edge; so does
        // one that lands on a bar, since a phone's bars are a thumb's width.
        const Vec2 at = m_box.Clamp(m_box.WindowToGame(onPage, m_cssWidth, m_cssHeight));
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
    // ratio) clears the canvas: every tile and the bars are drawn anew.
    void Fit() {
        int cw = 0, ch = 0;
        vexel_page_size(&cw, &ch, &m_cssWidth, &m_cssHeight);
        if (cw == m_box.SurfaceWidth() && ch == m_box.SurfaceHeight() && m_fitted) return;
        m_fitted = true;
        m_box = Letterbox::Fit(cw, ch);
        const PixelBox& g = m_box.Game();
        m_canvas.Resize(g.w, g.h);
        m_barsDirty = m_box.HasBars();
        vexel_page_area(g.x, g.y, g.w, g.h);
        common::LogInfo("page canvas " + std::to_string(m_box.SurfaceWidth()) + " x " +
                        std::to_string(m_box.SurfaceHeight()) + " device pixels, the game " + std::to_string(g.w) +
                        " x " + std::to_string(g.h) + " of them");
    }

    void PaintBars() {
        m_barsDirty = false;
        PixelBox bars[2];
        const int count = m_box.Bars(bars);
        for (int i = 0; i < count; ++i)
            if (bars[i].w > 0 && bars[i].h > 0)
                vexel_page_fill(bars[i].x, bars[i].y, bars[i].w, bars[i].h, static_cast<int>(m_barColour & 0xFFFFFFu));
    }

    DamageCanvas m_canvas;
    Letterbox m_box;
    bool m_fitted = false;
    int m_cssWidth = 1, m_cssHeight = 1;  // the canvas on the page, what touches are measured in
    std::uint32_t m_barColour = 0xFF000000u;
    bool m_barsDirty = false;
    std::vector<std::uint32_t> m_rgba;  // the game's frame as the canvas takes it, kept between frames
};

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(const EngineConfig&) { return std::make_unique<BrowserPlatform>(); }

}  // namespace engine
