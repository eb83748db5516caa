// Draws a sprite at its object's transform, with a tint; the sprite's pivot
// sits at the object's position and one sprite pixel is 1 / pixelsPerUnit
// world units.
#pragma once

#include "common/color.hpp"
#include "engine/render/renderer_2d.hpp"
#include "engine/resources/sprite.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

class SpriteRenderer : public Renderer2D {
public:
    const SpritePtr& GetSprite() const { return m_sprite; }
    void SetSprite(SpritePtr sprite) { m_sprite = std::move(sprite); }
    common::Color GetColor() const { return m_color; }
    void SetColor(common::Color color) { m_color = color; }
    bool FlipX() const { return m_flipX; }
    void SetFlipX(bool f) { m_flipX = f; }
    bool FlipY() const { return m_flipY; }
    void SetFlipY(bool f) { m_flipY = f; }

    Tween TweenColor(common::Color end, float duration);
    Tween TweenFade(float alpha, float duration);

    void Draw(DrawContext& ctx) override;
    void ReadFields(const Fields& fields) override;

private:
    SpritePtr m_sprite;
    common::Color m_color = common::Color::White();
    bool m_flipX = false;
    bool m_flipY = false;
};

}  // namespace engine
