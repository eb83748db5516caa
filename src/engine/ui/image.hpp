// A UI image: a sprite stretched over its rectangle (or a plain colour when
// it has none), optionally filled in part: horizontally, vertically or
// radially (a pie that grows clockwise from the top, as progress rings do).
#pragma once

#include "engine/resources/sprite.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Radial: where the pie starts. Horizontal: Left/Right. Vertical: Bottom/Top.
enum class FillOrigin { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class Image : public Graphic {
public:
    const SpritePtr& GetSprite() const { return m_sprite; }
    void SetSprite(SpritePtr sprite) { m_sprite = std::move(sprite); }
    ImageType Type() const { return m_type; }
    void SetType(ImageType type) { m_type = type; }
    FillMethod GetFillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod m) { m_fillMethod = m; }
    float FillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);
    FillOrigin GetFillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(FillOrigin o) { m_fillOrigin = o; }
    bool FillClockwise() const { return m_clockwise; }
    void SetFillClockwise(bool cw) { m_clockwise = cw; }
    bool PreserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool on) { m_preserveAspect = on; }
    // Resizes the rectangle to the sprite's pixel size.
    void SetNativeSize();

    Tween TweenFillAmount(float end, float duration);

    void DrawGraphic(DrawContext& ctx) override;
    void ReadFields(const Fields& fields) override;

private:
    SpritePtr m_sprite;
    ImageType m_type = ImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Radial360;
    float m_fillAmount = 1;
    FillOrigin m_fillOrigin = FillOrigin::Top;
    bool m_clockwise = true;
    bool m_preserveAspect = false;
};

}  // namespace engine
