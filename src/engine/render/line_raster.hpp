// One line of text laid out and drawn straight with the font engine and the
// shaper, exactly as the font library's blended rendering draws it (the
// same shaping, glyph placement, surface size and coverage), but loading
// each glyph once per size: the library loads every new glyph twice (once
// to measure the line, once more to draw it), and text that grows in an
// animation meets new sizes every frame.
//
// Only what that rendering does for plain lines is done here: outline
// glyphs drawn in 256 greys, no style, no outline. Anything else (a face
// with colour glyphs or bitmaps, a font engine error, a line of no width)
// is left to the library: Render answers false and draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class LineRaster {
public:
    LineRaster();
    ~LineRaster();
    LineRaster(const LineRaster&) = delete;
    LineRaster& operator=(const LineRaster&) = delete;

    // Whether the library shapes with the shaper this class uses: without
    // it the library places glyphs another way, and nothing is drawn here.
    static bool MatchesLibrary();

    // The line in white, premultiplied (every channel of a word is the
    // pixel's coverage: what Texture::FromArgb makes of the library's
    // white line), `width` x `height`, rows end to end: the pixels a
    // texture takes as they are. `face` names the face; `file` is its font
    // file, kept alive by the caller for as long as this object lives.
    bool Render(const std::string& face, const std::vector<char>& file, int pixelSize, const std::string& text,
                std::vector<std::uint32_t>& premultiplied, int& width, int& height);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
