/*
 * Draws a sprite or plain colour as one quad, cut down or given a radial fill to show a fraction
 * of it. DrawGraphic fits the rectangle to the sprite's aspect first, then works out texture
 * coordinates, then applies the fill. A linear fill must trim position and texture coordinates by
 * the same fraction, or the picture would be squeezed instead of cut.
 */
#include "engine/ui/image.hpp"

#include "engine/engine.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/scene/fields.hpp"
#include "engine/tween/tween_manager.hpp"

#include <algorithm>

namespace engine {

void Image::SetFillAmount(float amount) { m_fillAmount = std::clamp(amount, 0.0f, 1.0f); }

void Image::SetNativeSize() {
    if (m_sprite && Rect()) Rect()->SetSizeDelta({static_cast<float>(m_sprite->Rect().w), static_cast<float>(m_sprite->Rect().h)});
}

Tween Image::TweenFillAmount(float end, float duration) {
    // Writing through SetFillAmount keeps the value within 0 to 1 even when the end value or the
    // easing goes beyond it.
    Tween t = gameObject()->GetEngine().Tweens().To<float>([this] { return m_fillAmount; },
                                                           [this](float v) { SetFillAmount(v); }, end, duration);
    t.SetTarget(this).SetLink(Token());
    return t;
}

void Image::DrawGraphic(DrawContext& ctx) {
    RectTransform* rect = Rect();
    if (!rect) return;
    RectF r = rect->Rect();
    // Both heights must be positive, since each is a divisor below.
    if (m_preserveAspect && m_sprite && m_sprite->Rect().h > 0 && r.h > 0) {
        const float aspect = static_cast<float>(m_sprite->Rect().w) / m_sprite->Rect().h;
        // A rectangle wider than the sprite keeps its height and is centred sideways: 200 x 100
        // with a square sprite becomes 100 x 100, moved right by 50. Otherwise the width is kept
        // and the height shrinks, so 100 x 200 becomes 100 x 100, moved up by 50.
        if (r.w / r.h > aspect) {
            const float w = r.h * aspect;
            r.x += (r.w - w) * 0.5f;
            r.w = w;
        } else {
            const float h = r.w / aspect;
            r.y += (r.h - h) * 0.5f;
            r.h = h;
        }
    }
    const Affine2D& m = gameObject()->LocalToWorld();
    float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    const Texture* tex = m_sprite ? m_sprite->GetTexture().get() : nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (m_sprite && tex) {
        const SpriteRect& s = m_sprite->Rect();
        // The sprite's pixel rectangle becomes fractions of the whole texture: x 64 and width 32
        // in a texture 256 wide give 0.25 to 0.375.
        u0 = static_cast<float>(s.x) / tex->Width();
        u1 = static_cast<float>(s.x + s.w) / tex->Width();
        v0 = static_cast<float>(s.y) / tex->Height();
        v1 = static_cast<float>(s.y + s.h) / tex->Height();
    }
    RadialFill radial;
    const RadialFill* radialPtr = nullptr;
    if (m_type == ImageType::Filled) {
        // An empty fill draws nothing at all, so the cases below have a positive amount.
        if (m_fillAmount <= 0) return;
        if (m_fillMethod == FillMethod::Horizontal) {
            const bool fromRight = m_fillOrigin == FillOrigin::Right;
            if (fromRight) {
                // Filling from the right moves the left edge: x from 0 to 200 at 0.25 leaves 150
                // to 200, with the last quarter of the texture. Any origin other than Right fills
                // from the left.
                x0 = x1 - (x1 - x0) * m_fillAmount;
                u0 = u1 - (u1 - u0) * m_fillAmount;
            } else {
                x1 = x0 + (x1 - x0) * m_fillAmount;
                u1 = u0 + (u1 - u0) * m_fillAmount;
            }
        } else if (m_fillMethod == FillMethod::Vertical) {
            if (m_fillOrigin == FillOrigin::Top) {
                // Texture v runs down while y runs up, so v0 belongs to the top edge y1. Keeping
                // the top quarter of y 0 to 100 raises y0 to 75 and pulls v1 in to a quarter of
                // its span.
                y0 = y1 - (y1 - y0) * m_fillAmount;
                v1 = v0 + (v1 - v0) * m_fillAmount;
            } else {
                y1 = y0 + (y1 - y0) * m_fillAmount;
                v0 = v1 - (v1 - v0) * m_fillAmount;
            }
        } else if (m_fillAmount < 1) {
            // Start directions counter-clockwise from up: top 0, left 90, bottom 180, right 270.
            static constexpr float kStart[] = {180.0f, 270.0f, 0.0f, 90.0f};
            // The table follows the FillOrigin values, so Top, 2, gives 0 degrees. The mask keeps
            // the index within the four entries. A full radial fill never gets here and is drawn
            // as a plain quad.
            radial = {m_fillAmount, kStart[static_cast<int>(m_fillOrigin) & 3], m_clockwise};
            radialPtr = &radial;
        }
    }
    const common::Color c = DrawColor();
    ctx.DrawRect(m, x0, y0, x1, y1, tex, u0, v0, u1, v1, c, c, radialPtr);
}

void Image::ReadFields(const Fields& f) {
    Graphic::ReadFields(f);
    // The check tells a missing field, which keeps the present sprite, from one that is there and
    // replaces it.
    if (f.Has("sprite")) m_sprite = f.GetSprite("sprite");
    const std::string type = f.String("imageType", "");
    if (type == "Filled") m_type = ImageType::Filled;
    else if (type == "Simple") m_type = ImageType::Simple;
    const std::string method = f.String("fillMethod", "");
    if (method == "Horizontal") m_fillMethod = FillMethod::Horizontal;
    else if (method == "Vertical") m_fillMethod = FillMethod::Vertical;
    else if (method == "Radial360") m_fillMethod = FillMethod::Radial360;
    const std::string origin = f.String("fillOrigin", "");
    if (origin == "Bottom") m_fillOrigin = FillOrigin::Bottom;
    else if (origin == "Right") m_fillOrigin = FillOrigin::Right;
    else if (origin == "Top") m_fillOrigin = FillOrigin::Top;
    else if (origin == "Left") m_fillOrigin = FillOrigin::Left;
    SetFillAmount(f.Float("fillAmount", m_fillAmount));
    m_clockwise = f.Bool("fillClockwise", m_clockwise);
    m_preserveAspect = f.Bool("preserveAspect", m_preserveAspect);
    // This comes after the sprite is read because the size is taken from it. Without a sprite or a
    // rectangle it does nothing.
    if (f.Bool("nativeSize", false)) SetNativeSize();
}

}  // namespace engine
