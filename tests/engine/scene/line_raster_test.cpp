#include "engine/render/line_raster.hpp"
#include "common/paths.hpp"
#include "engine/resources/texture.hpp"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace enginetest {
namespace {

std::vector<char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lines drawn straight with the font engine are the font library's lines,
// as the textures made of them hold them, word for word: every size from
// tiny to large, both faces, the game's kinds of text (digits and money,
// long sentences, punctuation, accents, spaces alone, a glyph the face
// lacks, bytes that are not UTF-8 and a character cut short), with sizes
// asked for out of order so that glyphs kept from one size never leak into
// another.
TEST(LineRaster, DrawsEveryLineAsTheFontLibraryDoes) {
    if (!engine::LineRaster::MatchesLibrary()) GTEST_SKIP() << "the font library here places glyphs its own way";
    ASSERT_EQ(TTF_Init(), 0);
    const std::vector<std::string> lines = {
        "202", "2,000", "$5", "+1", "x2", "LUCKY WHEEL", "Free spin! Tap to turn the wheel.",
        "Out of balls for now. Come back when they refill!", "You need ${0} more", "Refills left today: ",
        "AVAWAY Ty To \"quoted\" (brackets) [x] {y} 100%", "fi fl ffi -- ... ;:", "Ça été déjà vu, naïve Zoë",
        " ", "   ", "a  b", "\xe2\x98\x83 snow", "W", ".", "iiiiiiii", "MMMMMMMM",
        "\xff\xfe bad bytes", "cut short \xe2\x98"};
    std::vector<int> sizes;
    for (int s = 1; s <= 64; ++s) sizes.push_back(s);
    std::shuffle(sizes.begin(), sizes.end(), std::mt19937(7));
    for (const char* faceName : {"Bold", "Regular"}) {
        const std::string path = common::Paths::FindAsset(std::string("Fonts/Comfortaa-") + faceName + ".ttf");
        ASSERT_FALSE(path.empty()) << faceName;
        const std::vector<char> file = ReadFile(path);
        SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
        TTF_Font* font = TTF_OpenFontRW(rw, 1, 20);
        ASSERT_NE(font, nullptr);
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        engine::LineRaster raster;
        int compared = 0;
        for (int size : sizes) {
            ASSERT_EQ(TTF_SetFontSize(font, size), 0);
            for (const std::string& text : lines) {
                SCOPED_TRACE(std::string(faceName) + " " + std::to_string(size) + " [" + text + "]");
                std::vector<std::uint32_t> pixels;
                int w = 0, h = 0;
                const bool drawn = raster.Render(faceName, file, size, text, pixels, w, h);
                SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
                ASSERT_EQ(drawn, s != nullptr);
                if (!s) continue;
                ASSERT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
                ASSERT_EQ(w, s->w);
                ASSERT_EQ(h, s->h);
                const auto library = engine::Texture::FromArgb(s->w, s->h, static_cast<const std::uint32_t*>(s->pixels), s->pitch);
                ASSERT_EQ(pixels.size(), library->Pixels().size());
                for (int y = 0; y < h; ++y) {
                    const auto at = static_cast<std::ptrdiff_t>(y) * w;
                    ASSERT_TRUE(std::equal(pixels.begin() + at, pixels.begin() + at + w, library->Pixels().begin() + at))
                        << "row " << y;
                }
                SDL_FreeSurface(s);
                ++compared;
            }
        }
        EXPECT_GT(compared, static_cast<int>(sizes.size() * lines.size()) * 9 / 10);
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

}  // namespace
}  // namespace enginetest
