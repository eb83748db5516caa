#include "engine/ui/text.hpp"

#include "engine/render/draw_context.hpp"
#include "engine/render/font_cache.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/game_object.hpp"

#include <cmath>

namespace engine {
namespace {

// The result has at least one entry: an empty string gives one empty line, and "a\n" gives "a" and
// an empty line after it.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const auto nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Greedy breaks between words: each piece as long as fits maxWidth pixels
// (a single word wider than that stays whole).
std::vector<std::string> BreakGreedy(const std::string& line, const std::string& face, int px, int maxWidth) {
    FontCache& fonts = FontCache::Instance();
    std::vector<std::string> out;
    std::string current;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        const std::string word = line.substr(i, j - i);
        const std::string candidate = current.empty() ? word : current + " " + word;
        if (!current.empty() && fonts.MeasureWidth(face, px, candidate) > maxWidth) {
            out.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        i = j + 1;
    }
    out.push_back(current);
    return out;
}

// Breaks one line between words so each piece fits maxWidth pixels, with the
// pieces as even as the words allow: the narrowest width that still needs no
// more lines than the greedy breaks at full width. A greedy break leaves a
// lone word on the last line as often as not, which reads as a mistake.
void WrapLine(const std::string& line, const std::string& face, int px, int maxWidth, std::vector<std::string>& out) {
    FontCache& fonts = FontCache::Instance();
    // The whole line is rendered for the test: it is drawn next when it
    // fits, as it mostly does, and rendering it measures it as well.
    if (maxWidth <= 0 || fonts.Render(face, px, line).width <= maxWidth) {
        out.push_back(line);
        return;
    }
    std::vector<std::string> best = BreakGreedy(line, face, px, maxWidth);
    const std::size_t count = best.size();
    int lo = maxWidth / static_cast<int>(count), hi = maxWidth;
    while (count > 1 && lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        std::vector<std::string> trial = BreakGreedy(line, face, px, mid);
        bool fits = trial.size() <= count;
        for (const std::string& piece : trial) fits = fits && fonts.MeasureWidth(face, px, piece) <= mid;
        if (fits) {
            best = std::move(trial);
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    out.insert(out.end(), best.begin(), best.end());
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, const std::string& face, int px, int maxWidth) {
    std::vector<std::string> lines;
    for (const auto& line : SplitLines(text)) WrapLine(line, face, px, maxWidth, lines);
    return lines;
}

// Measures with the font size taken as the pixel size, one pixel to a canvas unit, so the screen's
// scale plays no part. Wrapping is ignored and the widest of the newline-separated lines counts.
float Text::PreferredWidth() const {
    float widest = 0;
    for (const auto& line : SplitLines(m_text))
        widest = std::max(widest, static_cast<float>(FontCache::Instance().MeasureWidth(m_font, m_fontSize, line)));
    return widest;
}

void Text::DrawGraphic(DrawContext& ctx) {
    RectTransform* rect = Rect();
    if (!rect || m_text.empty()) return;
    const Affine2D& m = gameObject()->LocalToWorld();
    const float scale = ctx.PixelScale(m);
    const int px = static_cast<int>(std::lround(m_fontSize * scale));
    if (px < 2 || scale <= 0) return;
    const RectF r = rect->Rect();

    FontCache& fonts = FontCache::Instance();
    const int wrapWidth = m_wrap ? static_cast<int>(r.w * scale) : 0;
    if (m_layout.pixelSize != px || m_layout.wrapWidth != wrapWidth || m_layout.text != m_text ||
        m_layout.font != m_font) {
        m_layout.lines = WrapText(m_text, m_font, px, wrapWidth);
        m_layout.rendered.assign(m_layout.lines.size(), {});
        m_layout.lineHeight = fonts.LineHeight(m_font, px);
        m_layout.text = m_text;
        m_layout.font = m_font;
        m_layout.pixelSize = px;
        m_layout.wrapWidth = wrapWidth;
    }
    const std::vector<std::string>& lines = m_layout.lines;
    const float lineH = m_layout.lineHeight * m_lineSpacing / scale;
    const float total = lineH * lines.size();
    const int row = static_cast<int>(m_alignment) / 3, col = static_cast<int>(m_alignment) % 3;
    float top = row == 0 ? r.y + r.h : row == 1 ? r.y + (r.h + total) * 0.5f : r.y + total;

    // Found by role, as GetComponent would (the first live one of each).
    const Outline* outline = nullptr;
    const TextGradient* gradient = nullptr;
    for (const auto& c : gameObject()->Components()) {
        if (c->IsDestroyedComponent()) continue;
        if (!outline && c->GetUiRole() == UiRole::TextOutline) outline = static_cast<const Outline*>(c.get());
        if (!gradient && c->GetUiRole() == UiRole::TextGradient) gradient = static_cast<const TextGradient*>(c.get());
    }
    const auto tintAt = [&](float y) {
        if (!gradient) return DrawColor();
        const float t = total > 0 ? std::clamp((top - y) / total, 0.0f, 1.0f) : 0.0f;
        return common::Lerp(gradient->Top(), gradient->Bottom(), t) * DrawColor();
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine& tl = fonts.Render(m_font, px, lines[i], m_layout.rendered[i]);
        if (tl.texture) {
            const float w = tl.width / scale, h = tl.height / scale;
            const float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - w) * 0.5f : r.x + r.w - w;
            const float y1 = top, y0 = top - h;
            if (outline) {
                common::Color oc = outline->EffectColor();
                oc.a *= m_color.a;
                const Vec2 d = outline->EffectDistance();
                const float offs[4][2] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
                for (const auto& o : offs)
                    ctx.DrawRect(m, x + o[0], y0 + o[1], x + w + o[0], y1 + o[1], tl.texture.get(), 0, 0, 1, 1, oc, oc);
            }
            ctx.DrawRect(m, x, y0, x + w, y1, tl.texture.get(), 0, 0, 1, 1, tintAt(y1), tintAt(y0));
        }
        top -= lineH;
    }
}

void Text::ReadFields(const Fields& f) {
    Graphic::ReadFields(f);
    m_text = f.String("text", m_text);
    // Goes through the setter, which raises a size of zero or less to 1.
    SetFontSize(f.Int("fontSize", m_fontSize));
    m_font = f.String("font", m_font);
    m_wrap = f.Bool("wrap", m_wrap);
    m_lineSpacing = f.Float("lineSpacing", m_lineSpacing);
    // Must stay in the order of TextAnchor, since the index is cast to it. A missing or unknown
    // name leaves the alignment as it was.
    static const char* kNames[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                   "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
    const std::string a = f.String("alignment", "");
    for (int i = 0; i < 9; ++i)
        if (a == kNames[i]) m_alignment = static_cast<TextAnchor>(i);
}

void Outline::ReadFields(const Fields& f) {
    m_color = f.Color("effectColor", m_color);
    m_distance = f.Vec2("effectDistance", m_distance);
}

void TextGradient::ReadFields(const Fields& f) {
    m_top = f.Color("top", m_top);
    m_bottom = f.Color("bottom", m_bottom);
}

}  // namespace engine
