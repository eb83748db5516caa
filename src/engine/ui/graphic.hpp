// The base of UI graphics (images, texts): a colour, whether the pointer can
// hit it, and drawing inside its RectTransform. Drawn by the enclosing canvas
// in hierarchy order.
#pragma once

#include "common/color.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class DrawContext;

class Graphic : public Component {
public:
    Graphic() { m_uiRole = UiRole::Graphic; }
    common::Color GetColor() const { return m_color; }
    void SetColor(common::Color color) { m_color = color; }
    float Alpha() const { return m_color.a; }
    void SetAlpha(float alpha) { m_color.a = alpha; }
    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool on) { m_raycastTarget = on; }
    RectTransform* Rect() const;
    // A control's state tint (pressed, disabled) over the colour.
    void SetStateTint(common::Color tint) { m_stateTint = tint; }
    common::Color DrawColor() const { return m_color * m_stateTint; }

    Tween TweenColor(common::Color end, float duration);
    Tween TweenFade(float alpha, float duration);

    // Draws the graphic; the context carries the groups' opacity.
    virtual void DrawGraphic(DrawContext& ctx) = 0;
    // Whether a point in the object's local space hits the graphic.
    virtual bool HitTest(Vec2 local) const;

    void ReadFields(const Fields& fields) override;
    void Awake() override;

protected:
    common::Color m_color = common::Color::White();
    bool m_raycastTarget = true;
    common::Color m_stateTint = common::Color::White();
};

}  // namespace engine
