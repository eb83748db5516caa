#include "engine/render/software_canvas.hpp"
#include "engine/resources/texture.hpp"

#include <gtest/gtest.h>

namespace {

struct ReductionGuard {
    explicit ReductionGuard(int factor) { engine::Texture::SetScreenReduction(factor); }
    ~ReductionGuard() { engine::Texture::SetScreenReduction(1); }
};

// A 65 x 64 image whose 2 x 2 blocks hold four different opaque greys.
std::shared_ptr<const engine::Texture> Checker() {
    std::vector<std::uint32_t> px(65 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 65; ++x) {
            const std::uint32_t g = 40 * ((x % 2) + 2 * (y % 2)) + 10;  // 10, 50, 90, 130
            px[y * 65 + x] = 0xFF000000u | (g << 16) | (g << 8) | g;
        }
    return std::make_shared<engine::Texture>(65, 64, std::move(px));
}

TEST(TextureForScreen, HalvesLargeImagesByAveragingAndKeepsTheirSize) {
    {
        ReductionGuard none(1);
        EXPECT_EQ(engine::Texture::ForScreen(Checker())->StoredWidth(), 65);
    }
    ReductionGuard half(2);
    const auto reduced = engine::Texture::ForScreen(Checker());
    EXPECT_EQ(reduced->Width(), 65);  // sprite rectangles still refer to the image's own size
    EXPECT_EQ(reduced->Height(), 64);
    EXPECT_EQ(reduced->StoredWidth(), 33);
    EXPECT_EQ(reduced->StoredHeight(), 32);
    EXPECT_EQ(reduced->Pixel(0, 0), 0xFF464646u);   // (10 + 50 + 90 + 130) / 4 = 70
    EXPECT_EQ(reduced->Pixel(32, 5), 0xFF323232u);  // the odd last column: (10 + 90) / 2 = 50
    // Small images are kept whole.
    auto small = std::make_shared<const engine::Texture>(20, 20, std::vector<std::uint32_t>(400, 0xFFFFFFFFu));
    EXPECT_EQ(engine::Texture::ForScreen(small), small);

    // Drawn at half size, the reduced image gives the block averages.
    engine::SoftwareCanvas canvas(33, 32);
    canvas.Begin(common::Color::Black());
    engine::QuadDesc q;
    q.texture = reduced.get();
    q.corners[0] = {0, 0};
    q.corners[1] = {32.5f, 0};
    q.corners[2] = {32.5f, 32};
    q.corners[3] = {0, 32};
    canvas.DrawQuad(q);
    EXPECT_EQ(canvas.Pixel(10, 10), 0xFF464646u);
}

// Rendered text comes as straight 0xAARRGGBB words: the texture made of
// them holds what the same colours as RGBA bytes give, rows padded or not.
TEST(TextureFromArgb, PremultipliesAsTheRgbaBytesDo) {
    const std::uint32_t white[] = {0x00FFFFFFu, 0x80FFFFFFu, 0xFFFFFFFFu, 0x01FFFFFFu, 0x7FFFFFFFu};
    const std::uint32_t mixed[] = {0x80FFFFFFu, 0x80FF8000u, 0x00123456u, 0xFF102030u, 0x40FFFFFEu};
    const int width = 5, pitchWords = 7;  // two words of padding per row
    std::vector<std::uint32_t> argb(2 * pitchWords, 0xDEADBEEFu);
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = (y == 0 ? white : mixed)[x];
            argb[static_cast<std::size_t>(y) * pitchWords + x] = p;
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                     static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
        }
    const auto fromArgb = engine::Texture::FromArgb(width, 2, argb.data(), pitchWords * 4);
    const auto fromRgba = engine::Texture::FromRgba(width, 2, rgba.data(), width * 4);
    EXPECT_EQ(fromArgb->Pixels(), fromRgba->Pixels());
    EXPECT_EQ(fromArgb->Pixel(1, 0), 0x80808080u);
}

}  // namespace
