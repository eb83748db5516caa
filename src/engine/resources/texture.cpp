#include "engine/resources/texture.hpp"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> g_nextId{1};
std::atomic<int> g_reduction{1};
}

Texture::Texture(int width, int height, std::vector<std::uint32_t> premultiplied)
    : m_width(width), m_height(height), m_storedWidth(width), m_storedHeight(height),
      m_pixels(std::move(premultiplied)), m_id(g_nextId++) {
    m_pixels.resize(static_cast<std::size_t>(width) * height);
}

void Texture::SetScreenReduction(int factor) { g_reduction = factor == 2 ? 2 : 1; }
int Texture::ScreenReduction() { return g_reduction; }

std::shared_ptr<const Texture> Texture::ForScreen(std::shared_ptr<const Texture> image) {
    // Small images cost little memory, and halving them loses detail.
    if (!image || g_reduction != 2 || image->m_width < 16 || image->m_height < 16 ||
        image->m_width * image->m_height < 64 * 64)
        return image;
    const int w = image->m_width, h = image->m_height, sw = (w + 1) / 2, sh = (h + 1) / 2;
    std::vector<std::uint32_t> half(static_cast<std::size_t>(sw) * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            // The average of the (up to) four texels, channel by channel, rounded.
            std::uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
            for (int dy = 0; dy < 2 && 2 * y + dy < h; ++dy)
                for (int dx = 0; dx < 2 && 2 * x + dx < w; ++dx, ++n) {
                    const std::uint32_t p = image->Pixel(2 * x + dx, 2 * y + dy);
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 255;
                }
            std::uint32_t out = 0;
            for (int c = 0; c < 4; ++c) out |= ((sum[c] + n / 2) / n) << (8 * c);
            half[static_cast<std::size_t>(y) * sw + x] = out;
        }
    auto reduced = std::make_shared<Texture>(sw, sh, std::move(half));
    reduced->m_width = w;
    reduced->m_height = h;
    return reduced;
}

std::shared_ptr<Texture> Texture::FromRgba(int width, int height, const std::uint8_t* rgba, int pitch) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t r = row[x * 4], g = row[x * 4 + 1], b = row[x * 4 + 2], a = row[x * 4 + 3];
            px[static_cast<std::size_t>(y) * width + x] =
                (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) | ((b * a + 127) / 255);
        }
    }
    return std::make_shared<Texture>(width, height, std::move(px));
}

const std::shared_ptr<Texture>& Texture::White() {
    static const std::shared_ptr<Texture> white =
        std::make_shared<Texture>(1, 1, std::vector<std::uint32_t>{0xFFFFFFFFu});
    return white;
}

}  // namespace engine
