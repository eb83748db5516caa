// Fonts and rendered text lines. The faces are Debian's Comfortaa (Bold and
// Regular), found as "Fonts/Comfortaa-<Face>.ttf" under the asset roots (the
// build copies them there) or in /usr/share/fonts/truetype/comfortaa/.
// A line is rendered once per face, pixel size and text into a white
// texture that draws tint it; the cache keeps the most recently used lines
// (bounded in count and in bytes). One font is open per face, at the size
// last asked for.
#pragma once

#include "engine/resources/texture.hpp"

#include <string>

namespace engine {

struct TextLine {
    TexturePtr texture;  // null for an empty line or a missing font
    int width = 0;       // pixels
    int height = 0;
};

class FontCache {
public:
    static FontCache& Instance();

    // Pixel width of a line without rendering it.
    int MeasureWidth(const std::string& face, int pixelSize, const std::string& text);
    int LineHeight(const std::string& face, int pixelSize);
    TextLine Render(const std::string& face, int pixelSize, const std::string& text);
    bool Available();
    void Clear();

private:
    FontCache() = default;
    struct Impl;
    Impl& Get();
};

}  // namespace engine
