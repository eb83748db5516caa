// A UI text: UTF-8, drawn with the game's round font (Comfortaa, "Bold" or
// "Regular"), at a size in canvas units, inside its rectangle with one of
// nine alignments. Lines break at "\n" and, when wrapping is on (the
// default), between words that would overflow the rectangle's width. Glyph
// images are rendered at the screen's resolution and cached per line.
// An Outline component on the same object draws an outline under it; a
// TextGradient tints it from a top colour to a bottom colour.
#pragma once

#include "engine/render/font_cache.hpp"
#include "engine/ui/graphic.hpp"

#include <string>
#include <vector>

namespace engine {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// The lines `text` is drawn in at `px` pixels in a box `maxWidth` pixels
// wide (0: no wrapping): its own lines, each broken between words into
// pieces of even width; a word wider than the box stays whole.
std::vector<std::string> WrapText(const std::string& text, const std::string& face, int px, int maxWidth);

class Text : public Graphic {
public:
    Text() { m_raycastTarget = false; }
    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size > 0 ? size : 1; }
    // "Bold" (default) or "Regular".
    const std::string& Font() const { return m_font; }
    void SetFont(std::string font) { m_font = std::move(font); }
    TextAnchor Alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor a) { m_alignment = a; }
    bool Wrap() const { return m_wrap; }
    void SetWrap(bool on) { m_wrap = on; }
    float LineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float s) { m_lineSpacing = s; }
    // Width of the text laid out on one line, in canvas units.
    float PreferredWidth() const;

    void DrawGraphic(DrawContext& ctx) override;
    void ReadFields(const Fields& fields) override;

private:
    std::string m_text;
    int m_fontSize = 40;
    std::string m_font = "Bold";
    TextAnchor m_alignment = TextAnchor::MiddleCenter;
    bool m_wrap = true;
    float m_lineSpacing = 1;
    // The last layout, kept while the text, face, pixel size and wrap width
    // stay the same (a text is laid out every frame it is drawn).
    struct Layout {
        std::string text, font;
        int pixelSize = -1, wrapWidth = -1;
        std::vector<std::string> lines;
        std::vector<FontCache::LineHandle> rendered;  // where each line was found in the font cache
        int lineHeight = 0;  // pixels
    };
    Layout m_layout;
};

// Draws the graphic four more times under itself, shifted by `distance`
// canvas units in each diagonal, in the effect colour.
class Outline : public Component {
public:
    Outline() { m_uiRole = UiRole::TextOutline; }
    common::Color EffectColor() const { return m_color; }
    void SetEffectColor(common::Color c) { m_color = c; }
    Vec2 EffectDistance() const { return m_distance; }
    void SetEffectDistance(Vec2 d) { m_distance = d; }
    void ReadFields(const Fields& fields) override;

private:
    common::Color m_color{0, 0, 0, 0.5f};
    Vec2 m_distance{2, -2};
};

// A vertical two-colour tint over a text.
class TextGradient : public Component {
public:
    TextGradient() { m_uiRole = UiRole::TextGradient; }
    common::Color Top() const { return m_top; }
    common::Color Bottom() const { return m_bottom; }
    void SetColors(common::Color top, common::Color bottom) {
        m_top = top;
        m_bottom = bottom;
    }
    void ReadFields(const Fields& fields) override;

private:
    // White at the top fading to black at the bottom unless the scene sets them.
    common::Color m_top = common::Color::White();
    common::Color m_bottom = common::Color::Black();
};

}  // namespace engine
