#include "engine/render/camera.hpp"

#include "engine/engine.hpp"
#include "engine/render/frame_renderer.hpp"
#include "engine/scene/fields.hpp"

namespace engine {

Camera* Camera::Main() {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : e->Renderer().Cameras()) {
        if (!c->IsActiveAndEnabled()) continue;
        // A tagged camera wins wherever it stands in the list; the first active one is just the
        // fallback.
        if (c->gameObject()->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

int Camera::PixelWidth() const { return gameObject()->GetEngine().ScreenWidth(); }
int Camera::PixelHeight() const { return gameObject()->GetEngine().ScreenHeight(); }
float Camera::Aspect() const { return PixelHeight() > 0 ? static_cast<float>(PixelWidth()) / PixelHeight() : 1; }

Affine2D Camera::WorldToScreen(int w, int h) const {
    // Height alone sets the scale. With size 5 on an 800x600 screen ppu is 60; a camera at (2, 1)
    // gives offsets 280 and 360, so world (3, 2) lands on pixel (460, 240).
    const float ppu = h / (2 * m_size);
    const Vec3 p = gameObject()->Position();
    // y flips: world y up, screen y down.
    return {ppu, 0, 0, -ppu, w * 0.5f - p.x * ppu, h * 0.5f + p.y * ppu};
}

common::Vec3 Camera::ScreenToWorldPoint(common::Vec2 screen) const {
    const Vec2 w = WorldToScreen(PixelWidth(), PixelHeight()).Inverse().Apply(screen);
    return {w.x, w.y, 0};
}

common::Vec2 Camera::WorldToScreenPoint(common::Vec3 world) const {
    return WorldToScreen(PixelWidth(), PixelHeight()).Apply(world.XY());
}

void Camera::ReadFields(const Fields& f) {
    m_size = f.Float("orthographicSize", m_size);
    m_background = f.Color("backgroundColor", m_background);
    m_hasLetterbox = f.Has("letterboxColor");
    if (m_hasLetterbox) m_letterbox = f.Color("letterboxColor", m_background);
}

void Camera::OnEnable() { gameObject()->GetEngine().Renderer().AddCamera(this); }
void Camera::OnDisable() { gameObject()->GetEngine().Renderer().RemoveCamera(this); }

}  // namespace engine
