#include "engine/ui/scroll_view.hpp"

#include "engine/core/time.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/rect_mask_2d.hpp"
#include "engine/ui/rect_transform.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// How quickly a glide slows down: the speed left after one second.
constexpr float kDeceleration = 0.135f;
// Seconds a pulled list takes to settle back (about).
constexpr float kSpringTime = 0.1f;
constexpr float kWheelTime = 0.08f;
constexpr float kStopSpeed = 1;
// How much of a pull past an end shows: the further, the less.
constexpr float kRubber = 0.55f;
// Content within this of fitting fits: rows laid out edge to edge come out
// a rounding error over.
constexpr float kFitTolerance = 0.5f;
// The position bar: width and inset from the right edge (view units), how
// long it stays after the content stops, and its fade.
constexpr float kBarWidth = 8;
constexpr float kBarInset = 4;
constexpr float kBarMinLength = 60;
constexpr float kBarHold = 0.8f;
constexpr float kBarFade = 0.3f;

// A critically damped approach of `target`, velocity kept across frames.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    const float omega = 2.0f / std::max(0.0001f, smoothTime);
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    if ((target - current > 0) == (out > target)) {  // never past the target
        out = target;
        velocity = 0;
    }
    return out;
}

// What shows of a pull `distance` past an end of a view `size` high.
float Rubber(float distance, float size) {
    if (size <= 0) return 0;
    return (1.0f - 1.0f / (distance * kRubber / size + 1.0f)) * size;
}

}  // namespace

void ScrollView::ReadFields(const Fields& f) {
    Graphic::ReadFields(f);
    if (f.Has("content")) m_content = f.Object("content");
}

void ScrollView::Awake() {
    Graphic::Awake();
    if (!GetComponent<RectMask2D>()) gameObject()->AddComponent<RectMask2D>();
    TakeRest();
}

void ScrollView::SetContent(GameObject* content) {
    m_content = content;
    m_restTaken = false;
    m_offset = 0;
    m_velocity = 0;
    m_hasTarget = false;
    TakeRest();
}

void ScrollView::TakeRest() {
    if (m_restTaken || !m_content || !m_content->Rect()) return;
    m_restY = m_content->Rect()->AnchoredPosition().y - m_offset;
    m_restTaken = true;
}

float ScrollView::ViewHeight() const {
    RectTransform* rect = gameObject()->Rect();
    return rect ? rect->Rect().h : 0;
}

float ScrollView::MaxOffset() const {
    RectTransform* view = gameObject()->Rect();
    if (!m_content || !view) return 0;
    bool any = false;
    float top = 0, bottom = 0;
    Vec2 corners[4];
    const Affine2D toView = gameObject()->LocalToWorld().Inverse();
    for (const auto& child : m_content->Children()) {
        if (!child->ActiveSelf() || !child->Rect()) continue;
        child->Rect()->GetWorldCorners(corners);
        for (const Vec2& c : corners) {
            const float y = toView.Apply(c).y - m_offset;
            top = any ? std::max(top, y) : y;
            bottom = any ? std::min(bottom, y) : y;
            any = true;
        }
    }
    if (!any) return 0;
    const RectF r = view->Rect();
    const float hidden = r.y - bottom;
    if (hidden <= kFitTolerance) return 0;
    return hidden + std::max(0.0f, r.y + r.h - top);
}

bool ScrollView::IsMoving() const {
    return m_dragging || m_hasTarget || m_velocity != 0 || m_offset < 0 || m_offset > MaxOffset();
}

void ScrollView::SetOffset(float offset) {
    m_offset = std::clamp(offset, 0.0f, MaxOffset());
    m_velocity = 0;
    m_hasTarget = false;
    // A jump (a list opened again at its top) shows where it landed.
    m_barHold = kBarHold;
    m_barAlpha = 1;
    Apply();
}

void ScrollView::Apply() {
    TakeRest();
    if (!m_restTaken) return;
    RectTransform* rect = m_content->Rect();
    rect->SetAnchoredPosition({rect->AnchoredPosition().x, m_restY + m_offset});
}

float ScrollView::PointerY(Vec2 screen) const {
    Camera* cam = Camera::Main();
    if (!cam) return 0;
    return gameObject()->InverseTransformPoint(cam->ScreenToWorldPoint(screen).XY()).y;
}

void ScrollView::BeginPointer(Vec2 screen) {
    m_pressed = true;
    m_dragging = false;
    m_pressY = PointerY(screen);
    // A press stops a glide where it is: the list can be caught.
    m_velocity = 0;
    m_hasTarget = false;
    m_pressOffset = m_offset;
    m_lastDragOffset = m_offset;
}

bool ScrollView::MovePointer(Vec2 screen) {
    if (!m_pressed) return false;
    const float moved = PointerY(screen) - m_pressY;
    const float max = MaxOffset();
    if (!m_dragging) {
        if (max <= 0 || std::fabs(moved) <= kTapSlop) return false;
        m_dragging = true;
        // From here the content follows the pointer without a jump.
        m_pressY += moved > 0 ? kTapSlop : -kTapSlop;
        return true;
    }
    const float wanted = m_pressOffset + PointerY(screen) - m_pressY;
    const float size = ViewHeight();
    if (wanted < 0) m_offset = -Rubber(-wanted, size);
    else if (wanted > max) m_offset = max + Rubber(wanted - max, size);
    else m_offset = wanted;
    // The release speed: the last frames' movement, older frames fading.
    const float dt = Time::UnscaledDeltaTime();
    if (dt > 0) {
        const float now = (m_offset - m_lastDragOffset) / dt;
        m_velocity += (now - m_velocity) * std::min(1.0f, dt * 10);
    }
    m_lastDragOffset = m_offset;
    Apply();
    return true;
}

void ScrollView::EndPointer() {
    if (!m_dragging) m_velocity = 0;
    m_pressed = false;
    m_dragging = false;
}

void ScrollView::Wheel(float notches) {
    const float max = MaxOffset();
    if (max <= 0 || m_dragging) return;
    const float from = m_hasTarget ? m_target : std::clamp(m_offset, 0.0f, max);
    m_target = std::clamp(from - notches * kWheelStep, 0.0f, max);
    m_hasTarget = true;
    m_velocity = 0;
}

void ScrollView::Update() {
    const float dt = Time::UnscaledDeltaTime();
    if (!m_dragging && m_restTaken) Glide(dt);
    FadeBar(dt);
}

void ScrollView::Glide(float dt) {
    const float max = MaxOffset();
    const float before = m_offset;
    if (m_hasTarget) {
        m_target = std::min(m_target, max);
        m_offset = SmoothDamp(m_offset, m_target, m_velocity, kWheelTime, dt);
        if (std::fabs(m_offset - m_target) < 0.5f) {
            m_offset = m_target;
            m_velocity = 0;
            m_hasTarget = false;
        }
    } else if (m_offset < 0 || m_offset > max) {
        // Past an end (pulled, glided or the content shrank): spring back.
        const float end = m_offset < 0 ? 0 : max;
        m_offset = SmoothDamp(m_offset, end, m_velocity, kSpringTime, dt);
        if (std::fabs(m_offset - end) < 0.5f) {
            m_offset = end;
            m_velocity = 0;
        }
    } else if (m_velocity != 0) {
        m_offset += m_velocity * dt;
        m_velocity *= std::pow(kDeceleration, dt);
        if (std::fabs(m_velocity) < kStopSpeed) m_velocity = 0;
    }
    if (m_offset != before) Apply();
}

void ScrollView::FadeBar(float dt) {
    if (m_dragging || m_hasTarget || m_velocity != 0) m_barHold = kBarHold;
    else m_barHold = std::max(0.0f, m_barHold - dt);
    if (m_barHold > 0) m_barAlpha = 1;
    else m_barAlpha = std::max(0.0f, m_barAlpha - dt / kBarFade);
}

void ScrollView::DrawGraphic(DrawContext& ctx) {
    RectTransform* rect = gameObject()->Rect();
    if (m_barAlpha <= 0 || !rect) return;
    const float max = MaxOffset();
    if (max <= 0) return;
    const RectF r = rect->Rect();
    // The bar is to the view what the view is to the content; past an end
    // it shortens, as the content does not fill the view there.
    const float over = m_offset < 0 ? -m_offset : std::max(0.0f, m_offset - max);
    const float length = std::max(kBarMinLength, r.h * r.h / (r.h + max) - over);
    const float along = std::clamp(m_offset / max, 0.0f, 1.0f);
    const float top = r.y + r.h - along * (r.h - length);
    const float x1 = r.x + r.w - kBarInset;
    common::Color color = GetColor();
    color.a *= m_barAlpha;
    ctx.DrawRect(gameObject()->LocalToWorld(), x1 - kBarWidth, top - length, x1, top, nullptr, 0, 0, 1, 1, color, color);
}

void ScrollView::OnEnable() {
    // Shown as the view opens, so a list that goes on below says so.
    m_barHold = kBarHold;
    m_barAlpha = 1;
}

void ScrollView::OnDisable() {
    m_pressed = false;
    m_dragging = false;
    m_hasTarget = false;
    m_velocity = 0;
    const float settled = std::clamp(m_offset, 0.0f, MaxOffset());
    if (settled != m_offset) {
        m_offset = settled;
        Apply();
    }
}

}  // namespace engine
