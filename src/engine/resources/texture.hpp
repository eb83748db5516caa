// A texture in memory: premultiplied-alpha pixels, 0xAARRGGBB, row by row
// from the top. The software renderer samples these directly; a window's
// renderer uploads them once (Native) and keeps the upload with the texture.
//
// Width() and Height() are the image's own size (what sprite rectangles
// and texture coordinates refer to). The pixels kept may be fewer: in a
// window drawn at half the reference size or less, images are kept at half
// size (ForScreen), each texel the average of four, which is both what the
// screen shows and a quarter of the memory. StoredWidth/StoredHeight give
// the size of Pixels().
//
// A texture read from an image file (SetSource) may give its pixels back
// while it is not drawn: once the pixels of all file textures together pass
// kKeptFileBytes, those undrawn for kIdleFrames drawn frames (the loading
// screen, the art of a panel long closed) are given back, the longest
// undrawn first, until they fit again, and read again from the file when
// next drawn. Below that budget nothing is given back, so reopening a panel
// never waits for its art to be decoded again. The sweep leaves alone, and
// leaves out of the count, images that keep under kSmallFileBytes: giving
// one back saves little, and reading it again is what the frame a panel
// opens pays (a panel's frame, its logo and buttons: 1 to 5 ms each, 12 ms
// for the rating dialog), while the large ones (the loading backdrop) are
// where the memory is. Drawing code calls MarkDrawn for every quad it draws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    Texture(int width, int height, std::vector<std::uint32_t> premultiplied);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    // These pixels were read from the PNG `filePath` (by the row reader, at
    // the kept size): they may be given back while undrawn and read again.
    void SetSource(std::string filePath);
    // From straight (not premultiplied) RGBA bytes.
    static std::shared_ptr<Texture> FromRgba(int width, int height, const std::uint8_t* rgba, int pitch);
    // From straight 0xAARRGGBB words (rendered text); `pitch` in bytes.
    static std::shared_ptr<Texture> FromArgb(int width, int height, const std::uint32_t* argb, int pitch);
    // A 1 x 1 white texture (plain rectangles are drawn with it).
    static const std::shared_ptr<Texture>& White();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int StoredWidth() const { return m_storedWidth; }
    int StoredHeight() const { return m_storedHeight; }
    const std::vector<std::uint32_t>& Pixels() const {
        if (!m_resident) Restore();
        return m_pixels;
    }
    // A stored pixel (x < StoredWidth, y < StoredHeight).
    std::uint32_t Pixel(int x, int y) const { return Pixels()[static_cast<std::size_t>(y) * m_storedWidth + x]; }

    // This texture is drawn in the current frame.
    void MarkDrawn() const;
    // Whether the pixels are in memory now.
    bool Resident() const { return m_resident; }
    // Gives back the pixels of file textures not drawn for `idleFrames`
    // drawn frames, the longest undrawn first, until the pixels of all file
    // textures take at most `keepBytes`; the bytes freed. MarkDrawn runs it
    // every kSweepFrames drawn frames with kIdleFrames and kKeptFileBytes,
    // counting only images of at least `smallestBytes`.
    static std::size_t ReleaseIdle(std::int64_t idleFrames, std::size_t keepBytes = 0, std::size_t smallestBytes = 0);
    // Bytes of file textures' pixels in memory now.
    static std::size_t ResidentFileBytes();
    static constexpr std::int64_t kIdleFrames = 600;
    static constexpr std::int64_t kSweepFrames = 30;
    static constexpr std::size_t kKeptFileBytes = 6u << 20;
    static constexpr std::size_t kSmallFileBytes = 400u << 10;

    // Images loaded from now on are kept at 1 / `factor` of their size
    // (1 or 2; the window sets it once from its scale; headless keeps 1).
    static void SetScreenReduction(int factor);
    static int ScreenReduction();
    // The image as kept for the screen: itself, or a copy at half size when
    // the reduction is 2 and the image is large enough to matter.
    static std::shared_ptr<const Texture> ForScreen(std::shared_ptr<const Texture> image);
    // Whether an image of this size is kept at half size (ForScreen).
    static bool HalvedForScreen(int width, int height);
    // One row of the half-size copy: each output texel the rounded average,
    // channel by channel, of the (up to) four texels of two source rows of
    // `width` texels (`lower` null for a lone last row). Writes (width + 1) / 2.
    static void AverageRows(const std::uint32_t* upper, const std::uint32_t* lower, int width, std::uint32_t* out);
    // A texture of an image `width` x `height` whose kept pixels are the
    // half-size `stored` ((width + 1) / 2 x (height + 1) / 2).
    static std::shared_ptr<Texture> Halved(int width, int height, std::vector<std::uint32_t> stored);
    // Unique per texture, for caches.
    std::uint64_t Id() const { return m_id; }

    // The window renderer's copy (an SDL_Texture); freed with the texture.
    void* Native() const { return m_native.get(); }
    void SetNative(std::shared_ptr<void> native) const { m_native = std::move(native); }

private:
    void Restore() const;

    int m_width;
    int m_height;
    int m_storedWidth;
    int m_storedHeight;
    mutable std::vector<std::uint32_t> m_pixels;
    std::uint64_t m_id;
    mutable std::shared_ptr<void> m_native;
    std::string m_source;  // the image file, for textures that can give their pixels back
    mutable bool m_resident = true;
    mutable std::int64_t m_lastDrawn = 0;  // in drawn frames
};

using TexturePtr = std::shared_ptr<const Texture>;

}  // namespace engine
