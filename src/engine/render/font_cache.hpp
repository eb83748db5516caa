// Fonts and rendered text lines. The faces are Debian's Comfortaa (Bold and
// Regular), found as "Fonts/Comfortaa-<Face>.ttf" under the asset roots (the
// build copies them there) or in /usr/share/fonts/truetype/comfortaa/.
// A line is rendered once per face, pixel size and text into a white
// texture that draws tint it; the cache keeps the most recently used lines
// (bounded in count and in bytes). New lines are drawn by LineRaster, the
// font library's own rendering standing in where LineRaster cannot; one
// library font is open per face, at the size last asked for.
#pragma once

#include "engine/resources/texture.hpp"

#include <cstdint>
#include <string>

namespace engine {

struct TextLine {
    TexturePtr texture;  // null for an empty line or a missing font
    int width = 0;       // pixels
    int height = 0;
};

class FontCache {
public:
    // Where a line was found last time: a text that draws the same lines
    // every frame hands it back and skips the look-up while the line is
    // still kept. An empty handle always works.
    struct LineHandle {
        const void* entry = nullptr;
        std::uint64_t generation = 0;
    };

    static FontCache& Instance();

    // Pixel width of a line without rendering it.
    int MeasureWidth(const std::string& face, int pixelSize, const std::string& text);
    int LineHeight(const std::string& face, int pixelSize);
    TextLine Render(const std::string& face, int pixelSize, const std::string& text);
    // The same line, valid until the next Render (it is kept at least
    // through this frame); `handle` is filled for the next call.
    const TextLine& Render(const std::string& face, int pixelSize, const std::string& text, LineHandle& handle);
    bool Available();
    void Clear();

private:
    FontCache() = default;
    struct Impl;
    Impl& Get();
};

}  // namespace engine
