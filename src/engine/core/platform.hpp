// The platform behind the engine: a window with its renderer and pointer
// events, or the headless stand-in (no window, the software canvas at the
// 1080 x 1920 reference size). Chosen once, when the Engine is made.
#pragma once

#include "engine/render/render_backend.hpp"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Input;
class SoftwareCanvas;
struct EngineConfig;

// Changes of the window's state that the game hears about: the input focus
// and minimising (a phone's background and foreground).
enum class AppEvent { FocusGained, FocusLost, Minimized, Restored };

class Platform {
public:
    virtual ~Platform() = default;
    virtual bool IsHeadless() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Moves window events into the input; false once the window was closed.
    virtual bool PollEvents(Input& input) = 0;
    virtual RenderBackend& Backend() = 0;
    virtual void Present() = 0;
    // The frame in memory, when the backend keeps one (headless).
    virtual const SoftwareCanvas* Canvas() const { return nullptr; }
    // The frame just drawn (before it is presented) as opaque ARGB pixels.
    virtual bool ReadPixels(std::vector<std::uint32_t>& argb, int& width, int& height);
    // Seconds since some fixed start, for pacing (headless: not used).
    virtual double Now() const = 0;
    // What draws the frames, for logs and statistics ("software", "opengl").
    virtual std::string RendererName() const = 0;
    // Pixels redrawn for the last frame, when the renderer knows (else -1).
    virtual std::int64_t PixelsRedrawn() const { return -1; }
    virtual void SleepSeconds(double seconds) { (void)seconds; }
    // The colour of the bars beside a game that does not fill the window
    // (asked each frame; a platform without bars ignores it).
    virtual void SetBarColour(Color colour) { (void)colour; }

    // Focus and minimise changes seen since the last call, in order.
    std::vector<AppEvent> TakeAppEvents() {
        std::vector<AppEvent> events;
        events.swap(m_appEvents);
        return events;
    }
    // Queues a change (the window's event pump; tests of headless runs).
    void PushAppEvent(AppEvent event) { m_appEvents.push_back(event); }

private:
    std::vector<AppEvent> m_appEvents;
};

// Headless or an SDL window, as the configuration says. A window that
// cannot be opened falls back to headless with an error line.
std::unique_ptr<Platform> CreatePlatform(const EngineConfig& config);

}  // namespace engine
