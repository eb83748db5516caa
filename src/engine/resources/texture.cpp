#include "engine/resources/texture.hpp"

#include "common/log.hpp"
#include "engine/core/frame_stats.hpp"
#include "engine/core/time.hpp"
#include "engine/resources/png_reader.hpp"

#include <algorithm>
#include <atomic>
#include <unordered_set>

namespace engine {
namespace {
// Atomic, so textures constructed on different threads still get different ids.
std::atomic<std::uint64_t> g_nextId{1};
std::atomic<int> g_reduction{1};

// File textures, for the sweep (main thread only, as drawing is).
std::unordered_set<const Texture*>& FileTextures() {
    static auto* set = new std::unordered_set<const Texture*>();  // outlives static teardown
    return *set;
}
std::int64_t g_drawnFrames = 0;  // frames in which anything was drawn
std::int64_t g_lastFrame = -1;   // Time::FrameCount() of the last of them
// The value of g_drawnFrames at the last sweep.
std::int64_t g_lastSweep = 0;
}  // namespace

Texture::Texture(int width, int height, std::vector<std::uint32_t> premultiplied)
    : m_width(width), m_height(height), m_storedWidth(width), m_storedHeight(height),
      m_pixels(std::move(premultiplied)), m_id(g_nextId++) {
    // Makes the buffer match the stored size: a short one is filled up with clear pixels, a long
    // one is cut.
    m_pixels.resize(static_cast<std::size_t>(width) * height);
}

Texture::~Texture() {
    // The set holds raw pointers, so a registered texture must leave it before it goes.
    if (!m_source.empty()) FileTextures().erase(this);
}

void Texture::SetSource(std::string filePath) {
    // A non-empty source is what marks a texture as registered, here and in the destructor, so the
    // path given must not be empty. Calling again only changes the path.
    if (m_source.empty()) FileTextures().insert(this);
    m_source = std::move(filePath);
    // Counts as drawn now, so a fresh texture gets the full idle time before it can be released.
    m_lastDrawn = g_drawnFrames;
}

void Texture::Restore() const {
    // Set before the read, so a failed one counts as resident as well and the file is not tried
    // again until the next release.
    m_resident = true;
    m_lastDrawn = g_drawnFrames;
    FrameNote("image-decode");
    const bool halved = m_storedWidth != m_width || m_storedHeight != m_height;
    // Asks for Half outright and not ForScreen, so the pixels come back at the stored size even if
    // the screen reduction has changed since.
    PngResult png = ReadPng(m_source, halved ? PngSize::Half : PngSize::Whole);
    // Both sides of the comparison are full image sizes, halved or not.
    if (png.status == PngRead::Done && png.texture->m_width == m_width && png.texture->m_height == m_height) {
        m_pixels = std::move(png.texture->m_pixels);
        return;
    }
    // The file changed or went since it was first looked at: drawn clear.
    common::LogWarning("cannot read image " + m_source + (png.error.empty() ? ": it changed" : ": " + png.error));
    m_pixels.assign(static_cast<std::size_t>(m_storedWidth) * m_storedHeight, 0);
}

void Texture::MarkDrawn() const {
    const std::int64_t frame = Time::FrameCount();
    if (frame != g_lastFrame) {  // the first quad of a newly drawn frame
        g_lastFrame = frame;
        ++g_drawnFrames;
        if (g_drawnFrames - g_lastSweep >= kSweepFrames) {
            g_lastSweep = g_drawnFrames;
            ReleaseIdle(kIdleFrames, kKeptFileBytes, kSmallFileBytes);
        }
    }
    m_lastDrawn = g_drawnFrames;
}

std::size_t Texture::ReleaseIdle(std::int64_t idleFrames, std::size_t keepBytes, std::size_t smallestBytes) {
    const auto counted = [smallestBytes](const Texture* tex) {
        return tex->m_resident && tex->m_pixels.size() * sizeof(std::uint32_t) >= smallestBytes;
    };
    std::size_t resident = 0;
    for (const Texture* tex : FileTextures())
        if (counted(tex)) resident += tex->m_pixels.size() * sizeof(std::uint32_t);
    if (resident <= keepBytes) return 0;
    std::vector<const Texture*> idle;
    for (const Texture* tex : FileTextures())
        if (counted(tex) && g_drawnFrames - tex->m_lastDrawn >= idleFrames) idle.push_back(tex);
    std::sort(idle.begin(), idle.end(),
              [](const Texture* a, const Texture* b) {
                  return a->m_lastDrawn != b->m_lastDrawn ? a->m_lastDrawn < b->m_lastDrawn : a->m_id < b->m_id;
              });
    std::size_t freed = 0;
    for (const Texture* tex : idle) {
        if (resident <= keepBytes) break;
        const std::size_t bytes = tex->m_pixels.size() * sizeof(std::uint32_t);
        std::vector<std::uint32_t>().swap(tex->m_pixels);
        tex->m_resident = false;
        freed += bytes;
        resident -= bytes;
    }
    return freed;
}

std::size_t Texture::ResidentFileBytes() {
    std::size_t bytes = 0;
    for (const Texture* tex : FileTextures())
        if (tex->m_resident) bytes += tex->m_pixels.size() * sizeof(std::uint32_t);
    return bytes;
}

// Any factor but 2 means no reduction. Textures already decoded keep their stored size.
void Texture::SetScreenReduction(int factor) { g_reduction = factor == 2 ? 2 : 1; }
int Texture::ScreenReduction() { return g_reduction; }

// Both sides must reach 16 and the area 4096: 64 x 64 and 16 x 256 are halved, 100 x 40 is not.
bool Texture::HalvedForScreen(int width, int height) {
    // Small images cost little memory, and halving them loses detail.
    return g_reduction == 2 && width >= 16 && height >= 16 && width * height >= 64 * 64;
}

// Writes (width + 1) / 2 texels, each the average of a 2 x 2 block. `lower` is null for the last
// row of an odd height. The input must be premultiplied, so that clear pixels do not tint their
// neighbours.
void Texture::AverageRows(const std::uint32_t* upper, const std::uint32_t* lower, int width, std::uint32_t* out) {
    const int half = (width + 1) / 2;
    for (int x = 0; x < half; ++x) {
        std::uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
        for (const std::uint32_t* row : {upper, lower}) {
            if (!row) continue;
            // n counts the texels really read: 4 inside, fewer at an odd edge. With width 5, the
            // last block reads column 4 only.
            for (int dx = 0; dx < 2 && 2 * x + dx < width; ++dx, ++n) {
                const std::uint32_t p = row[2 * x + dx];
                for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 255;
            }
        }
        std::uint32_t v = 0;
        // Adding n / 2 rounds to nearest: a sum of 10 over 4 texels gives (10 + 2) / 4 = 3.
        for (int c = 0; c < 4; ++c) v |= ((sum[c] + n / 2) / n) << (8 * c);
        out[x] = v;
    }
}

// `stored` is already half size. The constructor sets both sizes to the half, then the reported
// one is put back to the full, so sprite rectangles in image pixels still hold.
std::shared_ptr<Texture> Texture::Halved(int width, int height, std::vector<std::uint32_t> stored) {
    const int sw = (width + 1) / 2, sh = (height + 1) / 2;
    auto reduced = std::make_shared<Texture>(sw, sh, std::move(stored));
    reduced->m_width = width;
    reduced->m_height = height;
    return reduced;
}

// Gives the same image back when it is null, already halved or not to be halved. A halved copy has
// no source file, so the idle sweep does not touch it.
std::shared_ptr<const Texture> Texture::ForScreen(std::shared_ptr<const Texture> image) {
    if (!image || image->m_storedWidth != image->m_width || !HalvedForScreen(image->m_width, image->m_height))
        return image;
    const int w = image->m_width, h = image->m_height, sw = (w + 1) / 2, sh = (h + 1) / 2;
    std::vector<std::uint32_t> half(static_cast<std::size_t>(sw) * sh);
    const std::uint32_t* px = image->m_pixels.data();
    for (int y = 0; y < sh; ++y)
        AverageRows(px + static_cast<std::size_t>(2 * y) * w, 2 * y + 1 < h ? px + static_cast<std::size_t>(2 * y + 1) * w : nullptr,
                    w, half.data() + static_cast<std::size_t>(y) * sw);
    return Halved(w, h, std::move(half));
}

namespace {
// A straight colour as a premultiplied 0xAARRGGBB word, rounded to nearest.
inline std::uint32_t Premultiplied(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) | ((b * a + 127) / 255);
}
}  // namespace

// `pitch` is the distance between rows in bytes and may be larger than width * 4.
std::shared_ptr<Texture> Texture::FromRgba(int width, int height, const std::uint8_t* rgba, int pitch) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x)
            px[static_cast<std::size_t>(y) * width + x] = Premultiplied(row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]);
    }
    return std::make_shared<Texture>(width, height, std::move(px));
}

std::shared_ptr<Texture> Texture::FromArgb(int width, int height, const std::uint32_t* argb, int pitch) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row =
            reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(argb) + static_cast<std::ptrdiff_t>(y) * pitch);
        std::uint32_t* out = px.data() + static_cast<std::size_t>(y) * width;
        // The low 24 bits survive the AND only if every pixel of the row is white. Such a row
        // skips the divisions: alpha 0x80 becomes 0x80808080, the same as Premultiplied gives.
        std::uint32_t all = 0xFFFFFFFFu;
        for (int x = 0; x < width; ++x) all &= row[x];
        if ((all & 0xFFFFFFu) == 0xFFFFFFu) {
            // All white, as text is rendered: each premultiplies to its alpha in every channel.
            for (int x = 0; x < width; ++x) out[x] = (row[x] >> 24) * 0x01010101u;
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            out[x] = Premultiplied((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24);
        }
    }
    return std::make_shared<Texture>(width, height, std::move(px));
}

// Made on the first call and shared by all callers, so a change to it would show everywhere it is
// used.
const std::shared_ptr<Texture>& Texture::White() {
    static const std::shared_ptr<Texture> white =
        std::make_shared<Texture>(1, 1, std::vector<std::uint32_t>{0xFFFFFFFFu});
    return white;
}

}  // namespace engine
