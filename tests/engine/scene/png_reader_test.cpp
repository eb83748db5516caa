#include "common/test_folder.hpp"
#include "engine/core/time.hpp"
#include "engine/resources/resources.hpp"
#include "engine/resources/texture.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct ReductionGuard {
    explicit ReductionGuard(int factor) { engine::Texture::SetScreenReduction(factor); }
    ~ReductionGuard() { engine::Texture::SetScreenReduction(1); }
};

struct PngKind {
    const char* name;
    int colour;  // PNG_COLOR_TYPE_*
    int depth;
    bool interlaced = false;
    bool transparentColour = false;  // a tRNS chunk
};

// Writes a w x h PNG of that kind, filled from a seeded generator (palette
// images index a 16-colour palette; 16-bit samples differ in their low byte).
void WritePng(const std::string& file, const PngKind& kind, int w, int h, unsigned seed) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, kind.depth, kind.colour,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::mt19937 rng(seed);
    if (kind.colour == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16];
        png_byte alpha[16];
        for (int i = 0; i < 16; ++i) {
            palette[i] = {static_cast<png_byte>(rng()), static_cast<png_byte>(rng()), static_cast<png_byte>(rng())};
            alpha[i] = static_cast<png_byte>(i * 17);
        }
        png_set_PLTE(png, info, palette, 16);
        if (kind.transparentColour) png_set_tRNS(png, info, alpha, 16, nullptr);
    } else if (kind.transparentColour) {
        png_color_16 key{};
        key.red = key.green = key.blue = key.gray = 0;  // black (0) turns transparent
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const int channels = kind.colour == PNG_COLOR_TYPE_RGBA         ? 4
                         : kind.colour == PNG_COLOR_TYPE_RGB        ? 3
                         : kind.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                    : 1;
    const int bits = channels * kind.depth;
    std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>((w * bits + 7) / 8));
    for (auto& row : rows)
        for (auto& b : row) b = static_cast<png_byte>(rng() % 4 == 0 ? 0 : rng());
    if (kind.colour == PNG_COLOR_TYPE_PALETTE)
        for (auto& row : rows)
            for (auto& b : row) b &= kind.depth == 8 ? 0x0F : 0xFF;  // indices stay in the palette
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// The texture SDL_image makes of the file.
std::vector<std::uint32_t> ReadWithSdl(const std::string& file, int& w, int& h) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    SDL_LockSurface(rgba);
    auto tex = engine::Texture::FromRgba(rgba->w, rgba->h, static_cast<const std::uint8_t*>(rgba->pixels), rgba->pitch);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    w = tex->Width();
    h = tex->Height();
    return tex->Pixels();
}

TEST(PngReader, ReadsEveryKindOfPngAsSdlImageDoes) {
    const auto dir = testing_support::FreshTestFolder("png-reader");
    const PngKind kinds[] = {
        {"rgba8", PNG_COLOR_TYPE_RGBA, 8},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8},
        {"rgb8_key", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"rgba16", PNG_COLOR_TYPE_RGBA, 16},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8},
        {"grey_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16},
        {"palette8_alpha", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"palette4", PNG_COLOR_TYPE_PALETTE, 4},
        {"rgba8_interlaced", PNG_COLOR_TYPE_RGBA, 8, true},
    };
    for (const PngKind& kind : kinds) {
        const std::string file = (dir / (std::string(kind.name) + ".png")).string();
        WritePng(file, kind, 37, 21, 5);
        int w = 0, h = 0;
        const auto expected = ReadWithSdl(file, w, h);
        ASSERT_FALSE(expected.empty()) << kind.name << ": " << IMG_GetError();
        const auto tex = engine::Resources::DecodePng(file);
        ASSERT_NE(tex, nullptr) << kind.name;
        EXPECT_EQ(tex->Width(), w) << kind.name;
        EXPECT_EQ(tex->Height(), h) << kind.name;
        EXPECT_EQ(tex->Pixels(), expected) << kind.name;
    }
}

TEST(PngReader, HalfSizeReadEqualsHalvingTheWholeImage) {
    const auto dir = testing_support::FreshTestFolder("png-reader");
    ReductionGuard half(2);
    // Odd and even sides (a lone last row and column), interlaced (read whole, then halved),
    // and an image too small to halve.
    const struct {
        int w, h;
        bool interlaced;
    } cases[] = {{67, 65, false}, {80, 64, false}, {65, 81, true}, {40, 40, false}};
    for (const auto& c : cases) {
        const std::string file = (dir / ("img" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png")).string();
        WritePng(file, {"rgba", PNG_COLOR_TYPE_RGBA, 8, c.interlaced}, c.w, c.h, 11);
        const auto whole = engine::Resources::DecodePng(file);
        ASSERT_NE(whole, nullptr);
        ASSERT_EQ(whole->StoredWidth(), c.w);  // a plain decode is never reduced
        const auto expected = engine::Texture::ForScreen(whole);
        const auto read = engine::Resources::DecodePngForScreen(file);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Width(), c.w);
        EXPECT_EQ(read->Height(), c.h);
        EXPECT_EQ(read->StoredWidth(), expected->StoredWidth());
        EXPECT_EQ(read->StoredHeight(), expected->StoredHeight());
        EXPECT_EQ(read->Pixels(), expected->Pixels()) << c.w << " x " << c.h;
    }
}

TEST(PngReader, DamagedFilesGiveNullNotACrash) {
    const auto dir = testing_support::FreshTestFolder("png-reader");
    const std::string good = (dir / "good.png").string();
    WritePng(good, {"rgba", PNG_COLOR_TYPE_RGBA, 8}, 64, 64, 3);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string flipped = bytes;
    for (std::size_t i = 60; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
    const std::string damaged[] = {
        bytes.substr(0, bytes.size() / 2),  // cut off in the image data
        bytes.substr(0, 40),                // cut off in the header
        flipped,                            // corrupt image data
        "not an image at all",
    };
    for (std::size_t i = 0; i < std::size(damaged); ++i) {
        const std::string file = (dir / ("bad" + std::to_string(i) + ".png")).string();
        std::ofstream(file, std::ios::binary) << damaged[i];
        EXPECT_EQ(engine::Resources::DecodePng(file), nullptr) << i;
        ReductionGuard half(2);
        EXPECT_EQ(engine::Resources::DecodePngForScreen(file), nullptr) << i;
    }
}

// Art read from files holds its pixels only while drawn: given back after
// going undrawn, read again the same when next needed.
TEST(FileTextures, GiveTheirPixelsBackWhileUndrawnAndReadThemAgainTheSame) {
    const auto dir = testing_support::FreshTestFolder("png-reader");
    ReductionGuard half(2);
    const std::string drawnFile = (dir / "drawn.png").string(), idleFile = (dir / "idle.png").string();
    WritePng(drawnFile, {"rgba", PNG_COLOR_TYPE_RGBA, 8}, 67, 65, 1);
    WritePng(idleFile, {"rgb", PNG_COLOR_TYPE_RGB, 8}, 70, 70, 2);
    const auto drawn = engine::Resources::FileTexture(drawnFile, true);
    const auto idle = engine::Resources::FileTexture(idleFile, false);
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(drawn->Resident());  // decoded at once: a panel's art is there the frame it opens
    const auto drawnPixels = engine::Resources::DecodePngForScreen(drawnFile)->Pixels();
    const auto idlePixels = engine::Resources::DecodePng(idleFile)->Pixels();
    EXPECT_EQ(drawn->Pixels(), drawnPixels);
    EXPECT_EQ(drawn->StoredWidth(), 34);
    EXPECT_EQ(idle->Pixels(), idlePixels);

    // Frames go by with only one of them drawn.
    engine::Time::Reset();
    for (int frame = 0; frame < engine::Texture::kIdleFrames + 2 * engine::Texture::kSweepFrames; ++frame) {
        engine::Time::BeginFrame(engine::Time::kFixedStep);
        drawn->MarkDrawn();
    }
    // Far below the budget for file art, nothing is given back by the sweep:
    // a panel opened again finds its art still there.
    EXPECT_TRUE(drawn->Resident());
    EXPECT_TRUE(idle->Resident());
    // Over the budget, only what went undrawn is given back.
    EXPECT_GT(engine::Texture::ReleaseIdle(engine::Texture::kIdleFrames, 0), 0u);
    EXPECT_TRUE(drawn->Resident());
    EXPECT_FALSE(idle->Resident());
    EXPECT_EQ(idle->Pixels(), idlePixels);  // read again, the same
    EXPECT_TRUE(idle->Resident());

    // The half-size copy reads back at its kept size too.
    EXPECT_GT(engine::Texture::ReleaseIdle(0), 0u);
    EXPECT_FALSE(drawn->Resident());
    EXPECT_EQ(drawn->Pixels(), drawnPixels);
    EXPECT_EQ(drawn->StoredWidth(), 34);
    engine::Time::Reset();
}

TEST(FileTextures, OverTheBudgetTheLongestUndrawnGoFirstUntilTheRestFits) {
    const auto dir = testing_support::FreshTestFolder("png-reader");
    std::vector<engine::TexturePtr> art;
    for (int i = 0; i < 3; ++i) {
        const std::string file = (dir / ("art" + std::to_string(i) + ".png")).string();
        WritePng(file, {"rgba", PNG_COLOR_TYPE_RGBA, 8}, 32, 32, i + 1);  // 4 KiB each
        art.push_back(engine::Resources::FileTexture(file, false));
        ASSERT_NE(art.back(), nullptr);
    }
    engine::Texture::ReleaseIdle(0);  // other tests' textures out of the count
    for (const auto& tex : art) tex->Pixels();
    // Drawn last in the order 1, 0, 2; then none of them for a while.
    engine::Time::Reset();
    for (int i : {1, 0, 2}) {
        engine::Time::BeginFrame(engine::Time::kFixedStep);
        art[std::size_t(i)]->MarkDrawn();
    }
    for (int frame = 0; frame < 5; ++frame) {
        engine::Time::BeginFrame(engine::Time::kFixedStep);
        engine::Texture::White()->MarkDrawn();
    }
    const std::size_t one = 32 * 32 * 4;
    EXPECT_EQ(engine::Texture::ReleaseIdle(3, 3 * one), 0u);  // all fit
    EXPECT_EQ(engine::Texture::ReleaseIdle(10, one), 0u);     // none idle long enough
    EXPECT_EQ(engine::Texture::ReleaseIdle(3, 2 * one), one);
    EXPECT_FALSE(art[1]->Resident());
    EXPECT_TRUE(art[0]->Resident());
    EXPECT_EQ(engine::Texture::ReleaseIdle(3, one), one);
    EXPECT_FALSE(art[0]->Resident());
    EXPECT_TRUE(art[2]->Resident());
    engine::Time::Reset();
}

// Small images stay and do not count against the budget: only the large
// ones are worth reading again in the frame that draws them.
TEST(FileTextures, TheSweepLeavesSmallImagesAloneAndOutOfTheCount) {
    const auto dir = testing_support::FreshTestFolder("png-reader");
    std::vector<engine::TexturePtr> art;
    for (const int side : {16, 32}) {  // 1 KiB and 4 KiB of pixels
        const std::string file = (dir / ("side" + std::to_string(side) + ".png")).string();
        WritePng(file, {"rgba", PNG_COLOR_TYPE_RGBA, 8}, side, side, 2);
        art.push_back(engine::Resources::FileTexture(file, false));
        ASSERT_NE(art.back(), nullptr);
    }
    engine::Texture::ReleaseIdle(0);
    for (const auto& tex : art) tex->Pixels();
    const std::size_t small = 16 * 16 * 4, large = 32 * 32 * 4;
    // The large one alone fits the budget: the small one is not counted.
    EXPECT_EQ(engine::Texture::ReleaseIdle(0, large, large), 0u);
    EXPECT_EQ(engine::Texture::ReleaseIdle(0, 0, large), large);
    EXPECT_FALSE(art[1]->Resident());
    EXPECT_TRUE(art[0]->Resident());
    EXPECT_EQ(engine::Texture::ReleaseIdle(0, 0, small), small);  // a lower floor takes it too
}

TEST(FileTextures, AFileThatChangesWhileReleasedIsDrawnClearNotOutOfBounds) {
    const auto dir = testing_support::FreshTestFolder("png-reader");
    const std::string file = (dir / "art.png").string();
    WritePng(file, {"rgba", PNG_COLOR_TYPE_RGBA, 8}, 20, 10, 4);
    const auto tex = engine::Resources::FileTexture(file, false);
    ASSERT_NE(tex, nullptr);
    engine::Texture::ReleaseIdle(0);
    WritePng(file, {"rgba", PNG_COLOR_TYPE_RGBA, 8}, 8, 8, 4);  // smaller now
    EXPECT_EQ(tex->Pixels(), std::vector<std::uint32_t>(200, 0u));
    engine::Texture::ReleaseIdle(0);
    std::filesystem::remove(file);  // gone
    EXPECT_EQ(tex->Pixels(), std::vector<std::uint32_t>(200, 0u));
    // A damaged file gives no texture at all, as before.
    std::ofstream(file, std::ios::binary) << "\x89PNG\r\n\x1a\n broken";
    EXPECT_EQ(engine::Resources::FileTexture(file, false), nullptr);
}

}  // namespace
