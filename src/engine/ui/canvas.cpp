/*
 * Fits screen-space canvases to the camera's view and fades canvas groups through tweens. An
 * enabled canvas is registered with the renderer. FitToScreen turns the screen's pixels into a
 * root rectangle in canvas units plus a matching world scale, so the rectangles below it can be
 * laid out without knowing the screen. World-space canvases keep their own transform.
 */
#include "engine/ui/canvas.hpp"

#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/frame_renderer.hpp"
#include "engine/scene/fields.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/rect_transform.hpp"

#include <cmath>

namespace engine {

float Canvas::ScaleFactor(int w, int h) const {
    // Log-space blend of the width and height ratios, as the match setting asks.
    const float sw = w / m_reference.x, sh = h / m_reference.y;
    // At or beyond either end just one ratio counts, so a match outside 0 to 1 acts as the nearer
    // end.
    if (m_match <= 0) return sw;
    if (m_match >= 1) return sh;
    // On a 2160 x 1920 screen with the 1080 x 1920 reference and match 0.5, the ratios are 2 and
    // 1, their logs 1 and 0, and the result is 2^0.5, about 1.41.
    return std::exp2(std::log2(sw) * (1 - m_match) + std::log2(sh) * m_match);
}

void Canvas::FitToScreen(const Camera& camera, int w, int h) {
    if (m_mode == CanvasRenderMode::WorldSpace) return;
    GameObject* o = gameObject();
    const float s = ScaleFactor(w, h);
    if (RectTransform* rect = o->Rect()) rect->SetRootSize({w / s, h / s});
    // One canvas unit is s pixels; one world unit is h / (2 * size) pixels.
    const float worldPerUnit = s * 2 * camera.OrthographicSize() / h;
    const Vec3 cam = camera.gameObject()->Position();
    const Vec3 want{cam.x, cam.y, cam.z + m_planeDistance};
    // A screen-space canvas ignores where its parent is.
    const Vec2 ps = o->Parent() ? o->Parent()->LossyScale() : Vec2{1, 1};
    // The local scale is multiplied by the parent's, so dividing by the parent's cancels it. A
    // zero parent scale can't be cancelled and is left out, to avoid dividing by zero.
    const Vec3 scale{ps.x != 0 ? worldPerUnit / ps.x : worldPerUnit, ps.y != 0 ? worldPerUnit / ps.y : worldPerUnit, 1};
    // Each setter runs just when its value differs, so a canvas that already fits is not touched
    // again.
    if (!(o->LocalScale() == scale)) o->SetLocalScale(scale);
    if (o->RotationZ() != 0) o->SetRotationZ(0);
    const Vec3 at = o->Position();
    if (at.x != want.x || at.y != want.y || at.z != want.z) o->SetPosition(want);
}

void Canvas::ReadFields(const Fields& f) {
    const std::string mode = f.String("renderMode", "");
    // An absent or unknown name keeps the current mode.
    if (mode == "ScreenSpaceOverlay") m_mode = CanvasRenderMode::ScreenSpaceOverlay;
    else if (mode == "ScreenSpaceCamera") m_mode = CanvasRenderMode::ScreenSpaceCamera;
    else if (mode == "WorldSpace") m_mode = CanvasRenderMode::WorldSpace;
    m_sortingOrder = f.Int("sortingOrder", m_sortingOrder);
    m_planeDistance = f.Float("planeDistance", m_planeDistance);
    m_reference = f.Vec2("referenceResolution", m_reference);
    m_match = f.Float("matchWidthOrHeight", m_match);
}

void Canvas::Awake() {
    if (!gameObject()->Rect()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() { gameObject()->GetEngine().Renderer().AddCanvas(this); }
void Canvas::OnDisable() { gameObject()->GetEngine().Renderer().RemoveCanvas(this); }

Tween CanvasGroup::TweenFade(float alpha, float duration) {
    Tween t = gameObject()->GetEngine().Tweens().To<float>([this] { return m_alpha; },
                                                           [this](float a) { m_alpha = a; }, alpha, duration);
    // Both lambdas hold this, so the tween is tied to the component's lifetime token.
    t.SetTarget(this).SetLink(Token());
    return t;
}

void CanvasGroup::ReadFields(const Fields& f) {
    m_alpha = f.Float("alpha", m_alpha);
    m_interactable = f.Bool("interactable", m_interactable);
    m_blocksRaycasts = f.Bool("blocksRaycasts", m_blocksRaycasts);
}

}  // namespace engine
