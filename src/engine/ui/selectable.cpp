/*
 * Turns pointer and file input into the state of pressable controls, and builds a slider on top of
 * them. Changes to the pressed or interactable state end in ApplyTint, which chooses the one tint
 * the target graphic shows. For the slider, pointer positions, tweens and range changes go through
 * SetValue, which stores the value by way of SetValueWithoutNotify and then tells listeners if it
 * differs. The stored value drives the anchors of the fill and the handle, so the visuals follow
 * from it and are not a second source of truth.
 */
#include "engine/ui/selectable.hpp"

#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/fields.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// Turning the control off also drops a held press, so turning it on again does not bring it back
// in the pressed tint.
void Selectable::SetInteractable(bool on) {
    m_interactable = on;
    if (!on) m_pressed = false;
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    if (!m_interactable || !IsActiveAndEnabled()) return false;
    // The walk starts at the control's own object, so a group placed there counts too. A disabled
    // group is passed over, and one enabled group that refuses is enough.
    for (const GameObject* p = gameObject(); p; p = p->Parent())
        if (auto* g = p->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->Interactable()) return false;
    return true;
}

void Selectable::OnPointerDown(common::Vec2) {
    m_pressed = true;
    ApplyTint();
}

void Selectable::OnPointerUp(common::Vec2) {
    m_pressed = false;
    ApplyTint();
}

void Selectable::ApplyTint() {
    if (!m_target) return;
    // Disabled wins over pressed.
    if (!m_interactable) m_target->SetStateTint(m_disabledTint);
    else m_target->SetStateTint(m_pressed ? m_pressedTint : common::Color::White());
}

void Selectable::Awake() {
    // A target already set, from a file or by code, is kept; otherwise the graphic on the same
    // object is used.
    if (!m_target) m_target = gameObject()->GetComponent<Graphic>();
    ApplyTint();
}

void Selectable::ReadFields(const Fields& f) {
    m_interactable = f.Bool("interactable", m_interactable);
    if (f.Has("targetGraphic")) m_target = f.GetComponent<Graphic>("targetGraphic");
    m_pressedTint = f.Color("pressedColor", m_pressedTint);
    m_disabledTint = f.Color("disabledColor", m_disabledTint);
}

// --- Slider

void Slider::SetRange(float min, float max) {
    m_min = min;
    m_max = max;
    // Setting the value again fits it to the new range: 8 in a range cut to 0..5 becomes 5, and
    // listeners hear of it.
    SetValue(m_value);
}

// An empty or reversed range gives 0, which also avoids a division by zero.
float Slider::NormalizedValue() const { return m_max > m_min ? (m_value - m_min) / (m_max - m_min) : 0.0f; }

void Slider::SetValueWithoutNotify(float value) {
    // std::clamp needs its bounds in order, so they are sorted in case min is above max.
    value = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    if (m_wholeNumbers) value = std::round(value);
    m_value = value;
    UpdateVisuals();
}

void Slider::SetValue(float value) {
    const float before = m_value;
    SetValueWithoutNotify(value);
    // Compares what was stored, not what was asked: with whole numbers, asking for 3.2 at 3 stores
    // 3 again and stays silent.
    if (m_value != before) m_onValueChanged.Invoke(m_value);
}

Tween Slider::TweenValue(float end, float duration) {
    Tween t = gameObject()->GetEngine().Tweens().To<float>([this] { return m_value; },
                                                           [this](float v) { SetValue(v); }, end, duration);
    t.SetTarget(this).SetLink(Token());
    return t;
}

void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    if (m_fill && m_fill->Rect()) {
        RectTransform* r = m_fill->Rect();
        r->SetAnchors({r->AnchorMin().x, r->AnchorMin().y}, {n, r->AnchorMax().y});
    }
    if (m_handle && m_handle->Rect()) {
        RectTransform* r = m_handle->Rect();
        r->SetAnchors({n, r->AnchorMin().y}, {n, r->AnchorMax().y});
    }
}

void Slider::SetFromScreen(common::Vec2 screen) {
    // The handle's anchors are fractions of its parent's rectangle, so the pointer is measured
    // against that same rectangle and the handle lands under it.
    GameObject* area = m_handle && m_handle->Parent() ? m_handle->Parent() : gameObject();
    if (!area->Rect()) return;
    Camera* cam = Camera::Main();
    if (!cam) return;
    const Vec2 local = area->InverseTransformPoint(cam->ScreenToWorldPoint(screen).XY());
    const RectF r = area->Rect()->Rect();
    if (r.w <= 0) return;
    // With r.x = -100 and r.w = 200, a local x of 50 gives 0.75, which in a range of 0..10 sets
    // 7.5.
    const float n = std::clamp((local.x - r.x) / r.w, 0.0f, 1.0f);
    SetValue(m_min + n * (m_max - m_min));
}

void Slider::OnPointerDown(common::Vec2 screen) {
    Selectable::OnPointerDown(screen);
    if (IsInteractable()) SetFromScreen(screen);
}

void Slider::OnDrag(common::Vec2 screen) {
    if (IsInteractable()) SetFromScreen(screen);
}

void Slider::ReadFields(const Fields& f) {
    Selectable::ReadFields(f);
    // The range and rounding are read before the value is applied, as clamping depends on them.
    // Loading does not notify listeners.
    m_min = f.Float("minValue", m_min);
    m_max = f.Float("maxValue", m_max);
    m_wholeNumbers = f.Bool("wholeNumbers", m_wholeNumbers);
    if (f.Has("fillRect")) m_fill = f.Object("fillRect");
    if (f.Has("handleRect")) m_handle = f.Object("handleRect");
    m_value = f.Float("value", m_value);
    SetValueWithoutNotify(m_value);
}

}  // namespace engine
