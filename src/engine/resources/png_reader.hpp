// Reads a PNG file row by row straight into a texture's premultiplied
// pixels, optionally at half size (each texel the average of four, as
// Texture::ForScreen gives): the full-size bitmap is never held in memory,
// only two rows of it (interlaced images, whose passes fill rows all over,
// are assembled whole first). Any colour type and bit depth becomes 8-bit
// RGBA the way SDL_image reads it (16-bit channels stripped to their high
// byte, palette and grey expanded, a transparent colour turned into alpha, no
// gamma applied).
#pragma once

#include "engine/resources/texture.hpp"

#include <string>

namespace engine {

enum class PngRead { Done, Failed };

struct PngResult {
    PngRead status = PngRead::Failed;
    std::shared_ptr<Texture> texture;  // set when Done
    std::string error;                 // why, when Failed
};

enum class PngSize {
    Whole,
    ForScreen,  // half size when Texture::HalvedForScreen says so for the image's size
    Half,
};

// Anything but a PNG (whatever the file's name) fails as "not a PNG image".
PngResult ReadPng(const std::string& filePath, PngSize size);


}  // namespace engine
