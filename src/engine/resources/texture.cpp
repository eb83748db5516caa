#include "engine/resources/texture.hpp"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> g_nextId{1};
}

Texture::Texture(int width, int height, std::vector<std::uint32_t> premultiplied)
    : m_width(width), m_height(height), m_pixels(std::move(premultiplied)), m_id(g_nextId++) {
    m_pixels.resize(static_cast<std::size_t>(width) * height);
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
