// Resources by path: paths are relative to the asset roots (assets/ and the
// generated assets folder) and name files without their extension, as game
// code writes them ("Prefabs/UI/HUD/TopBar", "DynamicSprites/home/bubble_1",
// "Levels/1"). Loaded resources are cached and shared. A missing resource
// gives null and a warning line (once per path), never a crash. Main
// thread only.
#pragma once

#include "common/json.hpp"
#include "engine/resources/sprite.hpp"
#include "engine/resources/sprite_atlas.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Template;
class AudioClip;

class Resources {
public:
    // The file for a path, trying it as given and then with each extension;
    // "" when none exists.
    static std::string FindFile(const std::string& path, const std::vector<std::string>& extensions);

    // Text files: .txt, .json, .csv or the exact name.
    static std::optional<std::string> LoadText(const std::string& path);
    static std::shared_ptr<const common::Json> LoadJson(const std::string& path);
    static std::shared_ptr<const Template> LoadTemplate(const std::string& path);
    static TexturePtr LoadTexture(const std::string& path);
    // A PNG ("path.png", with optional "path.json" metadata: pivot,
    // pixelsPerUnit), or a sprite of the sheet atlas named by the folder part.
    static SpritePtr LoadSprite(const std::string& path);
    // A folder of PNGs or a sheet with its index.
    static SpriteAtlasPtr LoadAtlas(const std::string& path);
    // Every sprite under a folder (not recursive), sorted by name.
    static std::vector<SpritePtr> LoadAllSprites(const std::string& folder);
    // WAV or OGG through the engine's audio device (null device headless).
    static std::shared_ptr<const AudioClip> LoadClip(const std::string& path);
    // Names (without extension) of the files under a folder with that
    // extension, over every asset root, sorted and without repeats.
    static std::vector<std::string> ListFolder(const std::string& folder, const std::string& extension);

    // Decodes a PNG file (a file-system path); null with a warning.
    static TexturePtr DecodePng(const std::string& filePath);
    // The same, kept as the screen needs it (Texture::ForScreen), without
    // ever holding the full-size bitmap when it is kept at half size.
    static TexturePtr DecodePngForScreen(const std::string& filePath);
    // The texture of an image file as the caches keep it: decoded now (so a
    // panel shows its art the frame it opens), kept as the screen needs it
    // when `forScreen`, and able to give its pixels back while it goes
    // undrawn (see Texture).
    static TexturePtr FileTexture(const std::string& filePath, bool forScreen);
    // Images larger than this on either side are refused before decoding.
    static constexpr std::uint32_t kMaxImageSide = 8192;
    // False (and why, naming the file) when a PNG header claims a size
    // outside 1..kMaxImageSide; true for anything else, the decoder judges it.
    static bool CheckPngSize(const std::string& filePath, std::string* error = nullptr);

    static void ClearCache();
};

}  // namespace engine
