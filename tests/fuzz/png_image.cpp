// An image file from an extra asset folder: read whole, at the window's half
// size, and as cached art given back and read again; whatever is read has
// exactly the pixels its size says, and a re-read gives the same pixels.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/resources/resources.hpp"
#include "engine/resources/texture.hpp"
#include "fuzz_support.hpp"

namespace {
// Never destroyed, so the clean-up at exit can still read it.
const std::filesystem::path& Folder() {
    static const std::filesystem::path* folder = [] {
        auto* made = new std::filesystem::path(fuzz::ScratchFolder("png"));
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return made;
    }();
    return *folder;
}

bool Sized(const engine::Texture& tex) {
    return tex.StoredWidth() > 0 && tex.StoredHeight() > 0 && tex.StoredWidth() <= tex.Width() &&
           tex.StoredHeight() <= tex.Height() &&
           tex.Pixels().size() == static_cast<std::size_t>(tex.StoredWidth()) * tex.StoredHeight();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    fuzz::Quiet();
    const std::string file = (Folder() / "image.png").string();
    const std::string_view bytes = fuzz::Text(data, size);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    engine::Texture::SetScreenReduction(1);
    const auto whole = engine::Resources::DecodePng(file);
    if (whole) fuzz::Require(Sized(*whole), "a whole image has the pixels of its size");
    engine::Texture::SetScreenReduction(2);
    const auto half = engine::Resources::DecodePngForScreen(file);
    fuzz::Require(!half == !whole, "an image read whole is read at half size too");
    if (half) {
        fuzz::Require(Sized(*half), "a half-size image has the pixels of its kept size");
        fuzz::Require(half->Width() == whole->Width() && half->Height() == whole->Height(), "sizes agree");
    }
    const auto art = engine::Resources::FileTexture(file, true);
    if (art) {
        const auto first = art->Pixels();
        engine::Texture::ReleaseIdle(0);
        fuzz::Require(Sized(*art) && art->Pixels() == first, "art given back reads again the same");
    }
    engine::Texture::SetScreenReduction(1);
    return 0;
}
