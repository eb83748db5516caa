// The windowed platforms: an SDL window (portrait, resizable) drawn either
// by an accelerated SDL renderer (quads through SDL_RenderGeometry, textures
// uploaded once and kept with the texture) or, without a GPU or when asked
// for, by our software renderer into the window's own surface (the same
// rasteriser as headless frames, one copy per frame to the window).
//
// Both keep the game at its portrait shape whatever the window's size: the
// game draws into the letterbox's rectangle (and sees a screen of that
// size), the bars around it are painted in the camera's letterbox colour,
// and pointer positions are mapped through the same rectangle.
#include "common/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/core/renderer_choice.hpp"
#include "engine/render/damage_canvas.hpp"
#include "engine/render/letterbox.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <thread>
#include <vector>

namespace engine {
namespace {

class SdlBackend : public RenderBackend {
public:
    explicit SdlBackend(SDL_Renderer* renderer) : m_renderer(renderer), m_alive(std::make_shared<bool>(true)) {}
    ~SdlBackend() override { *m_alive = false; }

    // The game's rectangle of the renderer's output; drawing is offset into it.
    void SetLetterbox(const Letterbox& box) {
        m_box = box;
        const PixelBox& g = box.Game();
        const SDL_Rect viewport{g.x, g.y, g.w, g.h};
        SDL_RenderSetViewport(m_renderer, &viewport);
    }
    const Letterbox& Box() const { return m_box; }
    void SetBarColour(Color colour) { m_bars = colour; }

    int Width() const override { return m_box.Game().w; }
    int Height() const override { return m_box.Game().h; }
    void Begin(Color clear) override {
        // A clear covers the whole output, whatever the viewport: the bars'
        // colour first, then the game's own over its rectangle.
        SetDrawColour(m_box.HasBars() ? m_bars : clear);
        SDL_RenderClear(m_renderer);
        if (!m_box.HasBars()) return;
        SetDrawColour(clear);
        const SDL_Rect all{0, 0, Width(), Height()};
        SDL_RenderFillRect(m_renderer, &all);
    }
    void End() override {}

    void DrawQuad(const QuadDesc& q) override {
        const Texture* tex = q.texture ? q.texture : Texture::White().get();
        SDL_Texture* native = Upload(*tex);
        if (!native) return;
        if (q.radial) {
            DrawRadial(q, native);
            return;
        }
        SDL_Vertex v[4];
        const float us[4] = {q.u0, q.u1, q.u1, q.u0};
        const float vs[4] = {q.v0, q.v0, q.v1, q.v1};
        for (int i = 0; i < 4; ++i) {
            v[i].position = {q.corners[i].x, q.corners[i].y};
            v[i].tex_coord = {us[i], vs[i]};
            v[i].color = ToSdl(i < 2 ? q.top : q.bottom);
        }
        static const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(m_renderer, native, v, 4, idx, 6);
    }

private:
    void SetDrawColour(Color colour) {
        const SDL_Color c = ToSdl(colour);
        SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, 255);
    }

    static SDL_Color ToSdl(const Color& c) {
        const Color k = c.Clamped();
        return {static_cast<Uint8>(std::lround(k.r * 255)), static_cast<Uint8>(std::lround(k.g * 255)),
                static_cast<Uint8>(std::lround(k.b * 255)), static_cast<Uint8>(std::lround(k.a * 255))};
    }

    // A point of the quad at parameters (s, t) in 0..1.
    static SDL_Vertex At(const QuadDesc& q, float s, float t, SDL_Color color) {
        const Vec2 p = q.corners[0] + (q.corners[1] - q.corners[0]) * s + (q.corners[3] - q.corners[0]) * t;
        SDL_Vertex v;
        v.position = {p.x, p.y};
        v.tex_coord = {q.u0 + (q.u1 - q.u0) * s, q.v0 + (q.v1 - q.v0) * t};
        v.color = color;
        return v;
    }

    // The pie as a fan from the centre to points on the square's edge.
    void DrawRadial(const QuadDesc& q, SDL_Texture* native) {
        const SDL_Color color = ToSdl(q.top);
        const float total = std::clamp(q.radial->amount, 0.0f, 1.0f) * 360.0f;
        if (total <= 0) return;
        std::vector<float> angles;
        for (float a = 0; a < total; a += 5.0f) angles.push_back(a);
        angles.push_back(total);
        std::vector<SDL_Vertex> verts{At(q, 0.5f, 0.5f, color)};
        for (float a : angles) {
            // Clockwise from the start, measured on screen (t grows downwards).
            const float cw = q.radial->clockwise ? a : -a;
            const float rad = (cw - q.radial->startDegrees) * 3.14159265f / 180.0f;
            const float dx = std::sin(rad), dy = -std::cos(rad);
            const float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
            verts.push_back(At(q, 0.5f + dx * k, 0.5f + dy * k, color));
        }
        std::vector<int> idx;
        for (std::size_t i = 1; i + 1 < verts.size(); ++i) {
            idx.push_back(0);
            idx.push_back(static_cast<int>(i));
            idx.push_back(static_cast<int>(i + 1));
        }
        SDL_RenderGeometry(m_renderer, native, verts.data(), static_cast<int>(verts.size()), idx.data(),
                           static_cast<int>(idx.size()));
    }

    SDL_Texture* Upload(const Texture& tex) {
        if (tex.Native()) return static_cast<SDL_Texture*>(tex.Native());
        SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                           tex.StoredWidth(), tex.StoredHeight());
        if (!t) return nullptr;
        // SDL blends straight alpha; our pixels are premultiplied.
        std::vector<std::uint32_t> straight(tex.Pixels().size());
        for (std::size_t i = 0; i < straight.size(); ++i) {
            const std::uint32_t p = tex.Pixels()[i];
            const std::uint32_t a = p >> 24;
            if (a == 0 || a == 255) {
                straight[i] = a == 0 ? 0 : p;
                continue;
            }
            const auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
            straight[i] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
        }
        SDL_UpdateTexture(t, nullptr, straight.data(), tex.StoredWidth() * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        std::shared_ptr<bool> alive = m_alive;
        tex.SetNative(std::shared_ptr<void>(t, [alive](void* p) {
            // The renderer frees its textures itself when it goes first.
            if (*alive) SDL_DestroyTexture(static_cast<SDL_Texture*>(p));
        }));
        return t;
    }

    SDL_Renderer* m_renderer;
    std::shared_ptr<bool> m_alive;
    Letterbox m_box;
    Color m_bars = Color::Black();
};

// Whether the press that is down began on the game (a press on a bar is
// not the game's, and neither is its release).
struct PointerState {
    bool pressOnGame = false;
};

bool PollSdlEvents(SDL_Window* window, const Letterbox& box, PointerState& pointer, Input& input, bool& resized,
                   Platform& platform) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    const auto toGame = [&](int x, int y) {
        return box.WindowToGame({static_cast<float>(x), static_cast<float>(y)}, ww, wh);
    };
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: open = false; break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED: resized = true; break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: platform.PushAppEvent(AppEvent::FocusGained); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: platform.PushAppEvent(AppEvent::FocusLost); break;
                    case SDL_WINDOWEVENT_MINIMIZED: platform.PushAppEvent(AppEvent::Minimized); break;
                    case SDL_WINDOWEVENT_RESTORED: platform.PushAppEvent(AppEvent::Restored); break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN: {
                if (e.button.button != SDL_BUTTON_LEFT) break;
                const Vec2 p = toGame(e.button.x, e.button.y);
                pointer.pressOnGame = box.Contains(p);
                if (pointer.pressOnGame) input.Queue({PointerEventKind::Down, p});
                break;
            }
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT || !pointer.pressOnGame) break;
                pointer.pressOnGame = false;
                input.Queue({PointerEventKind::Up, box.Clamp(toGame(e.button.x, e.button.y))});
                break;
            case SDL_MOUSEMOTION: input.Queue({PointerEventKind::Move, box.Clamp(toGame(e.motion.x, e.motion.y))}); break;
            case SDL_MOUSEWHEEL: {
                const float notches = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
                if (notches != 0) input.Queue({PointerEventKind::Wheel, {}, notches});
                break;
            }
            case SDL_KEYDOWN:
                // Escape on a keyboard, the back button on a phone: both ask
                // to go back one step.
                if (!e.key.repeat &&
                    (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                    input.QueueKey(Key::Back);
                break;
            default: break;
        }
    }
    return open;
}

double SdlNow() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// To the microsecond, not in whole milliseconds: a 16 ms sleep for a
// 16.67 ms period would run at 62 frames per second.
void SdlSleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Our software renderer drawing into the window surface. Where the surface
// has the canvas's own layout (32-bit pixels, the colour in the low three
// bytes, rows end to end) and the game spans its whole width, the frames
// are drawn straight into it and showing one only tells the window which
// rectangles changed; otherwise (bars at the sides, another layout) the
// canvas keeps its own pixels and the changed rectangles are copied. Either
// way a frame costs what changed in it, never the whole window; the bars
// are painted once per resize or colour change.
class SurfacePlatform : public Platform {
public:
    explicit SurfacePlatform(SDL_Window* window) : m_window(window), m_canvas(1, 1) { Fit(); }
    ~SurfacePlatform() override {
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool IsHeadless() const override { return false; }
    int Width() const override { return m_canvas.Width(); }
    int Height() const override { return m_canvas.Height(); }
    RenderBackend& Backend() override { return m_canvas; }
    const SoftwareCanvas* Canvas() const override { return &m_canvas.Canvas(); }
    double Now() const override { return SdlNow(); }
    std::string RendererName() const override { return "software"; }
    std::int64_t PixelsRedrawn() const override { return m_canvas.PixelsRedrawn(); }
    void SleepSeconds(double seconds) override { SdlSleep(seconds); }
    void SetBarColour(Color colour) override {
        const std::uint32_t bars = Letterbox::BarPixel(colour);
        if (bars == m_barColour) return;
        m_barColour = bars;
        m_barsDirty = true;
    }
    bool PollEvents(Input& input) override {
        bool resized = false;
        const bool open = PollSdlEvents(m_window, m_box, m_pointer, input, resized, *this);
        // A resize makes the window's surface anew, and the old one is let
        // go the next time it is asked for: before this frame is drawn.
        if (resized || (m_direct && !SameSurface(SDL_GetWindowSurface(m_window)))) Fit();
        return open;
    }
    // The whole window as the player sees it, bars included.
    bool ReadPixels(std::vector<std::uint32_t>& argb, int& width, int& height) override {
        width = m_box.SurfaceWidth();
        height = m_box.SurfaceHeight();
        argb.assign(static_cast<std::size_t>(width) * height, m_barColour);
        const PixelBox& g = m_box.Game();
        const auto src = m_canvas.Canvas().Pixels();
        for (int y = 0; y < g.h; ++y)
            std::copy_n(src.data() + static_cast<std::size_t>(y) * g.w, g.w,
                        argb.data() + static_cast<std::size_t>(g.y + y) * width + g.x);
        return true;
    }
    void Present() override {
        const auto& damage = m_canvas.Damage();
        if (damage.empty() && !m_barsDirty) return;  // the window already shows this frame
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        if (!surface) return;
        if (m_direct && !SameSurface(surface)) {
            Fit();  // drawn anew, whole, next frame
            return;
        }
        m_rects.clear();
        if (m_barsDirty) PaintBars(surface);
        const auto src = m_canvas.Canvas().Pixels();
        const int width = m_canvas.Width();
        const PixelBox& g = m_box.Game();
        const Uint32 format = surface->format->format;
        const bool sameLayout = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
        for (const PixelRect& d : damage) {
            const int x = g.x + d.x, y = g.y + d.y;
            const int w = std::min(d.w, surface->w - x), h = std::min(d.h, surface->h - y);
            if (w <= 0 || h <= 0) continue;
            m_rects.push_back({x, y, w, h});
            if (m_direct) continue;  // already there
            const std::uint32_t* from = src.data() + static_cast<std::size_t>(d.y) * width + d.x;
            auto* to = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch +
                       x * surface->format->BytesPerPixel;
            if (sameLayout) {
                // The frame is opaque, so a padding byte in place of alpha
                // gets the same 0xFF: plain row copies.
                for (int row = 0; row < h; ++row)
                    std::memcpy(to + static_cast<std::ptrdiff_t>(row) * surface->pitch,
                                from + static_cast<std::size_t>(row) * width, static_cast<std::size_t>(w) * 4);
            } else {
                SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, from, width * 4, surface->format->format, to,
                                  surface->pitch);
            }
        }
        if (!m_rects.empty()) SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(), static_cast<int>(m_rects.size()));
    }

private:
    bool SameSurface(const SDL_Surface* surface) const {
        return surface && surface->pixels == m_surfacePixels && surface->w == m_box.SurfaceWidth() &&
               surface->h == m_box.SurfaceHeight();
    }

    void PaintBars(SDL_Surface* surface) {
        m_barsDirty = false;
        PixelBox bars[2];
        const int count = m_box.Bars(bars);
        const Uint32 colour = SDL_MapRGB(surface->format, (m_barColour >> 16) & 255, (m_barColour >> 8) & 255,
                                         m_barColour & 255);
        for (int i = 0; i < count; ++i) {
            if (bars[i].w <= 0 || bars[i].h <= 0) continue;
            const SDL_Rect r{bars[i].x, bars[i].y, bars[i].w, bars[i].h};
            SDL_FillRect(surface, &r, colour);
            m_rects.push_back(r);
        }
    }

    void Fit() {
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        int sw = 540, sh = 960;
        if (surface) {
            sw = std::max(1, surface->w);
            sh = std::max(1, surface->h);
        }
        m_box = Letterbox::Fit(sw, sh);
        const PixelBox& g = m_box.Game();
        const Uint32 format = surface ? surface->format->format : 0;
        m_surfacePixels = surface ? surface->pixels : nullptr;
        // Straight into the surface when the game's rows are whole rows of
        // it: bars above and below are just rows the canvas never touches.
        m_direct = surface && surface->pixels && !SDL_MUSTLOCK(surface) && surface->pitch == sw * 4 && g.w == sw &&
                   (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888);
        if (m_direct)
            m_canvas.DrawInto(static_cast<std::uint32_t*>(surface->pixels) + static_cast<std::size_t>(g.y) * sw, g.w, g.h);
        else
            m_canvas.Resize(g.w, g.h);  // pixels of its own again, never the surface given back
        m_barsDirty = m_box.HasBars();
    }

    SDL_Window* m_window;
    DamageCanvas m_canvas;
    Letterbox m_box;
    PointerState m_pointer;
    bool m_direct = false;            // the canvas draws into the surface's own pixels
    void* m_surfacePixels = nullptr;  // the surface the letterbox was fitted to
    std::uint32_t m_barColour = 0xFF000000u;
    bool m_barsDirty = false;
    std::vector<SDL_Rect> m_rects;  // kept: no allocation per frame
};

class SdlPlatform : public Platform {
public:
    SdlPlatform(SDL_Window* window, SDL_Renderer* renderer, std::string name)
        : m_window(window), m_renderer(renderer), m_backend(std::make_unique<SdlBackend>(renderer)),
          m_name(std::move(name)) {
        Fit();
    }
    ~SdlPlatform() override {
        m_backend.reset();
        SDL_DestroyRenderer(m_renderer);
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool IsHeadless() const override { return false; }
    int Width() const override { return m_backend->Width(); }
    int Height() const override { return m_backend->Height(); }
    RenderBackend& Backend() override { return *m_backend; }
    void Present() override { SDL_RenderPresent(m_renderer); }
    void SetBarColour(Color colour) override { m_backend->SetBarColour(colour); }
    // The whole output as the player sees it, bars included.
    bool ReadPixels(std::vector<std::uint32_t>& argb, int& width, int& height) override {
        const Letterbox box = m_backend->Box();
        width = box.SurfaceWidth();
        height = box.SurfaceHeight();
        argb.assign(static_cast<std::size_t>(width) * height, 0);
        SDL_RenderSetViewport(m_renderer, nullptr);
        const int read = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4);
        m_backend->SetLetterbox(box);
        if (read != 0) {
            common::LogError(std::string("cannot read the window's pixels: ") + SDL_GetError());
            return false;
        }
        return true;
    }
    double Now() const override { return SdlNow(); }
    std::string RendererName() const override { return m_name; }
    void SleepSeconds(double seconds) override { SdlSleep(seconds); }
    bool PollEvents(Input& input) override {
        bool resized = false;
        const bool open = PollSdlEvents(m_window, m_backend->Box(), m_pointer, input, resized, *this);
        // SDL puts the viewport back to the whole window on a resize.
        if (resized) Fit();
        return open;
    }

private:
    void Fit() {
        int w = 1, h = 1;
        SDL_GetRendererOutputSize(m_renderer, &w, &h);
        m_backend->SetLetterbox(Letterbox::Fit(w, h));
    }

    SDL_Window* m_window;
    SDL_Renderer* m_renderer;
    std::unique_ptr<SdlBackend> m_backend;
    std::string m_name;
    PointerState m_pointer;
};

// What the accelerated renderer runs on, for the default choice and the log.
RendererProbe Probe(SDL_Renderer* renderer) {
    RendererProbe probe;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        probe.sdlName = info.name ? info.name : "";
        probe.softwareFlag = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    // The GL renderers leave their context current on this thread.
    if (probe.sdlName.rfind("opengl", 0) == 0 && SDL_GL_GetCurrentContext()) {
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned kGlRenderer = 0x1F01;
        if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            if (const unsigned char* name = get(kGlRenderer)) probe.glRenderer = reinterpret_cast<const char*>(name);
    }
    return probe;
}

// A window at half the reference width or less shows every image at half
// size or less: keep them so (a quarter of the memory, and the average of
// four texels is what the screen would show anyway).
void KeepImagesForScreen(int windowWidth) {
    const int factor = windowWidth * 2 <= 1080 ? 2 : 1;
    Texture::SetScreenReduction(factor);
    if (factor > 1) common::LogInfo("images kept at half size for a " + std::to_string(windowWidth) + "-pixel-wide window");
}

// The largest window of the game's shape that fits the display's usable
// area (the desktop less its panels) once the window's frame is counted: a
// 540 x 960 window does not fit a laptop screen 768 pixels high.
void FitWindowToDisplay(SDL_Window* window) {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    // Not every window system says (and never before the window is shown).
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    const PixelBox fit = Letterbox::Fit(usable.w - left - right, usable.h - top - bottom).Game();
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w == fit.w && h == fit.h) return;
    SDL_SetWindowSize(window, fit.w, fit.h);
    SDL_SetWindowPosition(window, usable.x + left + (usable.w - left - right - fit.w) / 2, usable.y + top);
}

SDL_Window* OpenWindow(const EngineConfig& config) {
    const bool fitDisplay = config.windowWidth <= 0 || config.windowHeight <= 0;
    int w = config.windowWidth, h = config.windowHeight;
    if (fitDisplay) {
        // Opened at the fit of the first display's usable area already, so
        // the window does not jump; its frame is counted once it exists.
        w = 540;
        h = 960;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            const PixelBox fit = Letterbox::Fit(usable.w, usable.h).Game();
            w = fit.w;
            h = fit.h;
        }
    }
    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window && fitDisplay) FitWindowToDisplay(window);
    return window;
}

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(const EngineConfig& config) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        common::LogError(std::string("cannot start the video system: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    SDL_Window* window = OpenWindow(config);
    if (!window) {
        common::LogError(std::string("cannot open the window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer* renderer = nullptr;
    RendererProbe probe;
    std::string why;  // why the default became the software renderer
    if (config.renderer.empty() && !HasGpuDevice()) {
        why = "this machine shows no GPU (no /dev/dri or /dev/nvidia0 device)";
    } else if (config.renderer != "software") {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer && config.renderer == "accelerated")
            common::LogWarning(std::string("no accelerated renderer (") + SDL_GetError() + "); using software");
    }
    if (renderer) {
        probe = Probe(renderer);
        const std::string reason = SoftwareRendererReason(probe);
        if (!reason.empty() && config.renderer.empty()) {
            // A window that had a GL renderer keeps GL state; a fresh one
            // gets a plain surface.
            SDL_DestroyRenderer(renderer);
            SDL_DestroyWindow(window);
            renderer = nullptr;
            why = reason;
            window = OpenWindow(config);
            if (!window) {
                common::LogError(std::string("cannot open the window: ") + SDL_GetError());
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                return nullptr;
            }
        } else if (!reason.empty()) {
            common::LogWarning("renderer: accelerated as asked, though " + reason +
                               "; --renderer software costs less");
        }
    }
    if (!renderer) {
        // Without this SDL backs the window surface with a GL texture, and on
        // a machine without a GPU that GL is itself emulated on the CPU.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        common::LogInfo("renderer: software (into the window surface)" + (why.empty() ? "" : ", because " + why));
        auto platform = std::make_unique<SurfacePlatform>(window);
        KeepImagesForScreen(platform->Width());
        return platform;
    }
    std::string name = probe.sdlName;
    if (!probe.glRenderer.empty()) name += " (" + probe.glRenderer + ")";
    common::LogInfo("renderer: " + name);
    auto platform = std::make_unique<SdlPlatform>(window, renderer, name);
    KeepImagesForScreen(platform->Width());
    return platform;
}

}  // namespace engine
