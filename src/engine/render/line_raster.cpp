#include "engine/render/line_raster.hpp"

#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

namespace engine {
namespace {

// 26.6 fixed point to whole pixels, rounded as the library rounds.
int Floor26(long v) { return static_cast<int>((v & -64) / 64); }
int Ceil26(long v) { return Floor26(v + 63); }

// How the library loads glyphs for light hinting (the shaper is given the
// same flags, so its advances match).
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;

struct Glyph {
    // The glyph's box as the font engine sets it out before drawing: what
    // the line is measured with.
    int boxLeft = 0, boxTop = 0, boxWidth = 0, boxRows = 0;
    // The drawn coverage, `rows` x `width` greys.
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<std::uint8_t> cover;
};

struct SizeGlyphs {
    int ascent = 0, height = 0;
    std::unordered_map<unsigned, Glyph> glyphs;
    std::uint64_t lastUse = 0;
};

struct Face {
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    int size = 0;  // the size the font engine's face is set to
    // Glyphs of the sizes drawn lately: text that grows and settles back
    // meets the same sizes again, and numbers that count up keep theirs.
    std::map<int, SizeGlyphs> sizes;
};

constexpr std::size_t kSizesKept = 12;

// The charmap the library picks: a full Unicode one first, else any of the
// common Unicode or symbol ones.
void PickCharmap(FT_Face face) {
    FT_CharMap found = nullptr;
    for (int i = 0; i < face->num_charmaps && !found; ++i) {
        const FT_CharMap c = face->charmaps[i];
        if (c->platform_id == 3 && c->encoding_id == 10) found = c;
    }
    for (int i = 0; i < face->num_charmaps && !found; ++i) {
        const FT_CharMap c = face->charmaps[i];
        if ((c->platform_id == 3 && (c->encoding_id == 1 || c->encoding_id == 0)) ||
            (c->platform_id == 2 && c->encoding_id == 1) || c->platform_id == 0)
            found = c;
    }
    if (found) FT_Set_Charmap(face, found);
}

}  // namespace

struct LineRaster::Impl {
    FT_Library library = nullptr;
    bool failed = false;
    std::map<std::string, Face> faces;  // a null face: cannot be drawn here
    std::uint64_t clock = 0;
    hb_buffer_t* buffer = nullptr;

    ~Impl() {
        for (auto& [name, f] : faces) {
            if (f.shaper) hb_font_destroy(f.shaper);
            if (f.face) FT_Done_Face(f.face);
        }
        if (buffer) hb_buffer_destroy(buffer);
        if (library) FT_Done_FreeType(library);
    }

    Face* Open(const std::string& name, const std::vector<char>& file, int size) {
        if (auto it = faces.find(name); it != faces.end()) return it->second.face ? &it->second : nullptr;
        Face& f = faces[name];
        if (!library && !failed && FT_Init_FreeType(&library) != 0) failed = true;
        if (failed || file.empty()) return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(file.data()), static_cast<FT_Long>(file.size()),
                               0, &face) != 0)
            return nullptr;
        // Colour glyphs and bitmap faces take other paths in the library.
        if (!FT_IS_SCALABLE(face) || FT_HAS_COLOR(face) || FT_Set_Char_Size(face, 0, size * 64, 0, 0) != 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        PickCharmap(face);
        f.shaper = hb_ft_font_create(face, nullptr);
        if (!f.shaper) {
            FT_Done_Face(face);
            return nullptr;
        }
        hb_ft_font_set_load_flags(f.shaper, kLoadFlags);
        f.face = face;
        f.size = size;
        return &f;
    }

    SizeGlyphs* SetSize(Face& f, int size) {
        if (f.size != size) {
            if (FT_Set_Char_Size(f.face, 0, size * 64, 0, 0) != 0) return nullptr;
            hb_ft_font_changed(f.shaper);
            f.size = size;
        }
        auto it = f.sizes.find(size);
        if (it == f.sizes.end()) {
            if (f.sizes.size() >= kSizesKept) {
                auto oldest = f.sizes.begin();
                for (auto s = f.sizes.begin(); s != f.sizes.end(); ++s)
                    if (s->second.lastUse < oldest->second.lastUse) oldest = s;
                f.sizes.erase(oldest);
            }
            it = f.sizes.emplace(size, SizeGlyphs{}).first;
            const FT_Fixed scale = f.face->size->metrics.y_scale;
            it->second.ascent = Ceil26(FT_MulFix(f.face->ascender, scale));
            it->second.height = Ceil26(FT_MulFix(f.face->ascender - f.face->descender, scale));
        }
        it->second.lastUse = ++clock;
        return &it->second;
    }

    // One load of the glyph gives both its box and its coverage.
    const Glyph* Load(Face& f, SizeGlyphs& s, unsigned index) {
        if (auto it = s.glyphs.find(index); it != s.glyphs.end()) return &it->second;
        if (FT_Load_Glyph(f.face, index, kLoadFlags | FT_LOAD_COLOR) != 0) return nullptr;
        FT_GlyphSlot slot = f.face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
        Glyph g;
        g.boxLeft = slot->bitmap_left;
        g.boxTop = slot->bitmap_top;
        g.boxRows = static_cast<int>(slot->bitmap.rows);
        g.boxWidth = static_cast<int>(slot->bitmap.width);
        if (g.boxLeft == 0 && g.boxTop == 0 && g.boxRows == 0 && g.boxWidth == 0) {
            // No box set out (an empty outline): the library takes it from the metrics.
            const FT_Glyph_Metrics& m = slot->metrics;
            const int minx = Floor26(m.horiBearingX), maxx = Ceil26(m.horiBearingX + m.width);
            const int maxy = Floor26(m.horiBearingY), miny = maxy - Ceil26(m.height);
            g.boxLeft = minx;
            g.boxTop = maxy;
            g.boxRows = maxy - miny;
            g.boxWidth = maxx - minx;
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
        const FT_Bitmap& b = slot->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.pitch < 0) return nullptr;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(b.width);
        g.rows = g.width == 0 ? 0 : static_cast<int>(b.rows);
        g.cover.resize(static_cast<std::size_t>(g.width) * g.rows);
        for (int y = 0; y < g.rows; ++y)
            std::memcpy(g.cover.data() + static_cast<std::size_t>(y) * g.width, b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch,
                        static_cast<std::size_t>(g.width));
        return &s.glyphs.emplace(index, std::move(g)).first->second;
    }
};

LineRaster::LineRaster() : m_impl(std::make_unique<Impl>()) {}

LineRaster::~LineRaster() = default;

bool LineRaster::MatchesLibrary() {
    int major = 0, minor = 0, patch = 0;
    TTF_GetHarfBuzzVersion(&major, &minor, &patch);
    const SDL_version* linked = TTF_Linked_Version();
    // The placement here is that of the library's 2.20 line (checked against
    // it glyph for glyph in the tests); other versions keep their own.
    return (major | minor | patch) != 0 && linked->major == 2 && linked->minor == 20;
}

bool LineRaster::Render(const std::string& face, const std::vector<char>& file, int pixelSize, const std::string& text,
                        std::vector<std::uint32_t>& premultiplied, int& width, int& height) {
    Impl& impl = *m_impl;
    if (text.empty() || pixelSize <= 0) return false;
    Face* f = impl.Open(face, file, pixelSize);
    if (!f) return false;
    SizeGlyphs* s = impl.SetSize(*f, pixelSize);
    if (!s) return false;

    if (!impl.buffer) impl.buffer = hb_buffer_create();
    hb_buffer_t* buffer = impl.buffer;
    hb_buffer_reset(buffer);
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_UNKNOWN);
    hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
    hb_shape(f->shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);

    // Where each glyph goes (26.6, from the line's top-left at the
    // ascent), and the box that holds them all.
    struct Placed {
        const Glyph* glyph;
        long x, y;
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // The page has one thread, and the browser build's memory.copy would
    // otherwise make the linker ask for shared-memory atomics to keep a
    // thread-local.
    static std::vector<Placed> placed;
#else
    thread_local std::vector<Placed> placed;
#endif
    placed.clear();
    long x = 0, y = 0;
    int minx = 0, maxx = 0, miny = 0, maxy = s->height;
    for (unsigned g = 0; g < count; ++g) {
        const Glyph* glyph = impl.Load(*f, *s, info[g].codepoint);
        if (!glyph) return false;
        const long px = x + pos[g].x_offset, py = y + static_cast<long>(s->ascent) * 64 - pos[g].y_offset;
        x += pos[g].x_advance;
        y += pos[g].y_advance;
        placed.push_back({glyph, px, py});
        const int left = Floor26(px) + glyph->boxLeft, top = Floor26(py) - glyph->boxTop;
        minx = std::min(minx, left);
        maxx = std::max(maxx, left + glyph->boxWidth);
        miny = std::min(miny, top);
        maxy = std::max(maxy, top + glyph->boxRows);
    }
    // A line of spaces still has its advance.
    maxx = std::max(maxx, Floor26(x));
    const int w = maxx - minx, h = maxy - miny;
    if (w <= 0 || h <= 0) return false;
    const int xstart = minx < 0 ? -minx : 0, ystart = miny < 0 ? -miny : 0;

    // Overlapping glyphs merge their greys bit by bit, as the library does;
    // in white, premultiplied, each channel is that grey.
    premultiplied.assign(static_cast<std::size_t>(w) * h, 0u);
    for (const Placed& p : placed) {
        const Glyph& g = *p.glyph;
        const int gx = xstart + Floor26(p.x) + g.left, gy = ystart + Floor26(p.y) - g.top;
        const int x0 = std::max(0, -gx), x1 = std::min(g.width, w - gx);
        const int y0 = std::max(0, -gy), y1 = std::min(g.rows, h - gy);
        for (int row = y0; row < y1; ++row) {
            const std::uint8_t* src = g.cover.data() + static_cast<std::size_t>(row) * g.width;
            std::uint32_t* dst = premultiplied.data() + static_cast<std::size_t>(gy + row) * w + gx;
            for (int col = x0; col < x1; ++col) dst[col] |= static_cast<std::uint32_t>(src[col]) * 0x01010101u;
        }
    }
    width = w;
    height = h;
    return true;
}

}  // namespace engine
