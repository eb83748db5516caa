/*
 * Decodes a PNG with libpng into premultiplied pixels and hands them to a Texture. ReadPng checks
 * the signature, sets libpng up to give four 8-bit channels for whatever the file holds, then
 * pulls rows in order through Premultiply, either straight into the result or in pairs through
 * Texture::AverageRows. A libpng error goes to OnError, which stores the message in the shared
 * ReadState and jumps back to the setjmp in ReadPng, where everything is released. The transforms
 * must be requested between reading the header and reading the first row.
 */
#include "engine/resources/png_reader.hpp"

#include "engine/resources/resources.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace engine {
namespace {

// Everything the read changes lives here, on the heap: after libpng's
// longjmp on an error, locals changed since setjmp would be indeterminate.
struct ReadState {
    // Null once closed, so a second release does not close it again.
    std::FILE* file = nullptr;
    // A fixed buffer, so OnError need not allocate before it jumps; longer messages are cut to
    // fit.
    char error[256] = {};
    std::vector<png_byte> row;
    std::vector<png_byte> image;  // interlaced images only
    std::vector<png_bytep> rowPointers;
    // Two premultiplied rows at full width, used at half size only: even rows go to the first, odd
    // rows to the second.
    std::vector<std::uint32_t> rows[2];
    std::vector<std::uint32_t> pixels;
};

// libpng requires that an error handler does not return, so this one ends in a jump to the setjmp
// in ReadPng.
void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    std::snprintf(state->error, sizeof state->error, "%s", message ? message : "bad PNG data");
    png_longjmp(png, 1);
}

// Warnings are dropped and the read goes on.
void OnWarning(png_structp, png_const_charp) {}

// Straight RGBA bytes to premultiplied 0xAARRGGBB, rounded as Texture::FromRgba does.
void Premultiply(const png_byte* rgba, int width, std::uint32_t* out) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t r = rgba[x * 4], g = rgba[x * 4 + 1], b = rgba[x * 4 + 2], a = rgba[x * 4 + 3];
        // Adding 127 before dividing by 255 rounds to nearest: red 200 at alpha 128 gives (25600 +
        // 127) / 255 = 100. Alpha 255 leaves a channel as it was, alpha 0 makes it 0.
        out[x] = (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) | ((b * a + 127) / 255);
    }
}

}  // namespace

// The result starts out as Failed, so the early returns only fill in the error.
PngResult ReadPng(const std::string& filePath, PngSize size) {
    PngResult result;
    std::FILE* file = std::fopen(filePath.c_str(), "rb");
    if (!file) {
        result.error = "cannot open the file";
        return result;
    }
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        std::fclose(file);
        result.error = "not a PNG image";
        return result;
    }
    const auto state = std::make_unique<ReadState>();
    state->file = file;
    // Frees libpng's structures and closes the file, once.
    auto finish = [&state](png_structp& p, png_infop& i) {
        png_destroy_read_struct(&p, i ? &i : nullptr, nullptr);
        if (state->file) std::fclose(state->file);
        state->file = nullptr;
    };
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state.get(), OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        finish(png, info);
        result.error = "out of memory";
        return result;
    }
    // Zero on the first pass; nonzero when OnError jumps here from a later libpng call. The
    // pointers used in this branch were set before setjmp and not changed since, so they still
    // hold their values.
    if (setjmp(png_jmpbuf(png))) {
        finish(png, info);
        result.status = PngRead::Failed;
        result.error = state->error;
        return result;
    }
    png_init_io(png, file);
    // The signature was already taken from the stream by fread, so libpng must not look for it
    // again.
    png_set_sig_bytes(png, sizeof signature);
    // Set before the header is read, so that an oversized image fails there, ahead of the buffers
    // sized from it.
    png_set_user_limits(png, Resources::kMaxImageSide, Resources::kMaxImageSide);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparentColour) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Images with neither an alpha channel nor a transparent colour get an opaque fourth byte.
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !transparentColour) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const bool interlaced = interlace != PNG_INTERLACE_NONE;
    if (interlaced) png_set_interlace_handling(png);
    // Applies the requested transforms to the info, so the row size checked next is that of the
    // output.
    png_read_update_info(png, info);
    // The buffers below hold four bytes a pixel; a longer row would overrun them.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) png_error(png, "unexpected row layout");

    const int width = static_cast<int>(w), height = static_cast<int>(h);
    const bool half =
        size == PngSize::Half || (size == PngSize::ForScreen && Texture::HalvedForScreen(width, height));
    // Straight RGBA rows in order: read one at a time, or, for an interlaced
    // image (its passes fill rows all over), assembled whole first.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    if (interlaced) {
        state->image.resize(rowBytes * height);
        state->rowPointers.resize(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) state->rowPointers[y] = state->image.data() + rowBytes * y;
        png_read_image(png, state->rowPointers.data());
    } else {
        state->row.resize(rowBytes);
    }
    // Without interlacing y is ignored and libpng gives the next row of the file, so calls must
    // run from 0 upwards, once per row.
    const auto nextRow = [&](int y) -> const png_byte* {
        if (interlaced) return state->image.data() + rowBytes * y;
        png_read_row(png, state->row.data(), nullptr);
        return state->row.data();
    };
    if (!half) {
        state->pixels.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            Premultiply(nextRow(y), width, state->pixels.data() + static_cast<std::size_t>(y) * width);
    } else {
        // Odd sides round up: 5 pixels become 3.
        const int halfWidth = (width + 1) / 2, halfHeight = (height + 1) / 2;
        state->pixels.resize(static_cast<std::size_t>(halfWidth) * halfHeight);
        state->rows[0].resize(static_cast<std::size_t>(width));
        state->rows[1].resize(static_cast<std::size_t>(width));
        for (int y = 0; y < height; ++y) {
            Premultiply(nextRow(y), width, state->rows[y % 2].data());
            std::uint32_t* out = state->pixels.data() + static_cast<std::size_t>(y / 2) * halfWidth;
            // An odd row completes a pair. With height 5, rows 0-1 and 2-3 are averaged together
            // and row 4 has no partner, so it is averaged alone.
            if (y % 2 == 1) Texture::AverageRows(state->rows[0].data(), state->rows[1].data(), width, out);
            else if (y == height - 1) Texture::AverageRows(state->rows[0].data(), nullptr, width, out);
        }
    }
    // Reads the chunks after the pixels; an error here still fails the whole image.
    png_read_end(png, nullptr);
    finish(png, info);

    result.status = PngRead::Done;
    // Halved is given the full size along with the half-size pixels, so the texture goes on
    // reporting the image's own dimensions.
    result.texture = half ? Texture::Halved(width, height, std::move(state->pixels))
                          : std::make_shared<Texture>(width, height, std::move(state->pixels));
    return result;
}

}  // namespace engine
