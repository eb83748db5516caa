/*
 * Shared behaviour of drawable UI components: a rectangle-based hit test, colour tweens and field
 * loading. The tweens read and write m_color directly, so a fade and a colour change act on the
 * same value, while the state tint stays apart and is multiplied in when drawing.
 */
#include "engine/ui/graphic.hpp"

#include "engine/engine.hpp"
#include "engine/scene/fields.hpp"
#include "engine/tween/tween_manager.hpp"

namespace engine {

RectTransform* Graphic::Rect() const { return gameObject() ? gameObject()->Rect() : nullptr; }

bool Graphic::HitTest(Vec2 local) const {
    RectTransform* rect = Rect();
    // Without a rectangle nothing can be hit. The point must be in local space, where the pivot is
    // the origin.
    return rect && rect->Rect().Contains(local);
}

Tween Graphic::TweenColor(common::Color end, float duration) {
    Tween t = gameObject()->GetEngine().Tweens().To<common::Color>([this] { return m_color; },
                                                                   [this](common::Color c) { m_color = c; }, end,
                                                                   duration);
    t.SetTarget(this).SetLink(Token());
    return t;
}

Tween Graphic::TweenFade(float alpha, float duration) {
    // Just the alpha channel is written, so red, green and blue can be changed while a fade runs.
    Tween t = gameObject()->GetEngine().Tweens().To<float>([this] { return m_color.a; },
                                                           [this](float a) { m_color.a = a; }, alpha, duration);
    t.SetTarget(this).SetLink(Token());
    return t;
}

void Graphic::ReadFields(const Fields& f) {
    // The current value serves as the default, so a missing field changes nothing.
    m_color = f.Color("color", m_color);
    m_raycastTarget = f.Bool("raycastTarget", m_raycastTarget);
}

void Graphic::Awake() {
    // A graphic always has a rectangle to draw in.
    if (!gameObject()->Rect()) gameObject()->AddComponent<RectTransform>();
}

}  // namespace engine
