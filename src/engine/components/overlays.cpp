/*
 * Two frame-rate meters that count frames in Update and divide by the elapsed time once an
 * interval has passed. Each registers itself with the renderer while enabled, and OnGui draws the
 * last finished measurement, which is 0 until the first interval is over.
 */
#include "engine/components/overlays.hpp"

#include "common/number_format.hpp"
#include "engine/engine.hpp"
#include "engine/render/frame_renderer.hpp"
#include "engine/scene/fields.hpp"

namespace engine {

// Sets the baseline to now, so the first interval does not include the time before this component
// started.
void ShowFPS::Start() {
    _lastInterval = Time::RealTime();
    _frames = 0;
}

void ShowFPS::Update() {
    ++_frames;
    const double now = Time::RealTime();
    if (now > _lastInterval + UpdateInterval) {
        // Divides by the time really elapsed, not by UpdateInterval: 30 frames over 0.6 seconds
        // give 50.
        _fps = static_cast<float>(_frames / (now - _lastInterval));
        _frames = 0;
        _lastInterval = now;
    }
}

void ShowFPS::OnEnable() { gameObject()->GetEngine().Renderer().AddGui(this); }
void ShowFPS::OnDisable() { gameObject()->GetEngine().Renderer().RemoveGui(this); }

void ShowFPS::OnGui(Gui& gui) {
    const std::string text = "FPS:" + common::FormatFixed(_fps, 2);
    gui.DrawLabel(850, 100, 800, 800, text, 40, common::Color::White());
    gui.DrawLabel(850, 1700, 800, 800, text, 40, common::Color::White());
}

void ShowFPS::ReadFields(const Fields& f) { UpdateInterval = f.Float("UpdateInterval", UpdateInterval); }

void FrameRate::Update() {
    ++m_FrameCount;
    timePassed += Time::DeltaTime();
    if (timePassed > fpsMeasuringDelta) {
        m_FPS = m_FrameCount / timePassed;
        timePassed = 0;
        m_FrameCount = 0;
    }
}

void FrameRate::OnEnable() { gameObject()->GetEngine().Renderer().AddGui(this); }
void FrameRate::OnDisable() { gameObject()->GetEngine().Renderer().RemoveGui(this); }

void FrameRate::OnGui(Gui& gui) {
    gui.DrawLabel(10, 10, 400, 60, common::FormatFixed(m_FPS, 1), 40, common::Color{1, 0.5f, 0, 1});
}

void FrameRate::ReadFields(const Fields& f) { fpsMeasuringDelta = f.Float("fpsMeasuringDelta", fpsMeasuringDelta); }

}  // namespace engine
