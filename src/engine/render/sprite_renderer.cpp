/*
 * Registers a renderer with the engine while it is enabled. Draw places the sprite's quad by the
 * object's transform. Fields and tweens only change members, which Draw reads afresh on each call.
 */
#include "engine/render/sprite_renderer.hpp"

#include "engine/engine.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/render/frame_renderer.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/fields.hpp"
#include "engine/tween/tween_manager.hpp"

namespace engine {

void Renderer2D::OnEnable() { gameObject()->GetEngine().Renderer().Add(this); }
void Renderer2D::OnDisable() { gameObject()->GetEngine().Renderer().Remove(this); }
void Renderer2D::ReadFields(const Fields& f) { m_sortingOrder = f.Int("sortingOrder", m_sortingOrder); }

void SpriteRenderer::Draw(DrawContext& ctx) {
    if (!m_sprite) return;
    const Vec2 size = m_sprite->WorldSize();
    const Vec2 pivot = m_sprite->Pivot();
    // The pivot is a fraction of the size and lands on the local origin: size 2 x 4 with pivot
    // (0.5, 0.25) spans x -1 to 1, y -1 to 3.
    const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
    ctx.DrawSprite(gameObject()->LocalToWorld(), *m_sprite, x0, y0, x0 + size.x, y0 + size.y, m_color, m_flipX,
                   m_flipY);
}

void SpriteRenderer::ReadFields(const Fields& f) {
    Renderer2D::ReadFields(f);
    // GetSprite is given no fallback, so an absent key must skip it to keep the current sprite.
    if (f.Has("sprite")) m_sprite = f.GetSprite("sprite");
    m_color = f.Color("color", m_color);
    m_flipX = f.Bool("flipX", m_flipX);
    m_flipY = f.Bool("flipY", m_flipY);
}

Tween SpriteRenderer::TweenColor(common::Color end, float duration) {
    // Both lambdas hold a bare this and must not run after the component is destroyed.
    Tween t = gameObject()->GetEngine().Tweens().To<common::Color>([this] { return m_color; },
                                                                   [this](common::Color c) { m_color = c; }, end,
                                                                   duration);
    t.SetTarget(this).SetLink(Token());
    return t;
}

Tween SpriteRenderer::TweenFade(float alpha, float duration) {
    // Writes alpha alone; a TweenColor running alongside writes alpha too, and the later write
    // wins.
    Tween t = gameObject()->GetEngine().Tweens().To<float>([this] { return m_color.a; },
                                                           [this](float a) { m_color.a = a; }, alpha, duration);
    t.SetTarget(this).SetLink(Token());
    return t;
}

}  // namespace engine
