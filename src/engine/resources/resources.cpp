/*
 * Turns resource paths into shared objects. The cached loaders look in one process-wide Cache
 * first, then find the file under the asset roots, decode it and store the result under the path
 * as the caller wrote it. Sprites build on textures and JSON metadata, and atlases on a sheet or
 * on the sprites of a folder, so one load can fill several maps. A path with no file is not cached
 * and is looked up again on the next call, though its warning is logged once. Results are shared
 * pointers, so what a caller holds outlives ClearCache.
 */
#include "engine/resources/resources.hpp"

#include "common/log.hpp"
#include "common/paths.hpp"
#include "engine/engine.hpp"
#include "engine/resources/png_reader.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/template.hpp"
#include "engine/services/audio_backend.hpp"


#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace engine {
namespace {

struct Cache {
    std::map<std::string, std::shared_ptr<const common::Json>> json;
    std::map<std::string, std::shared_ptr<const Template>> templates;
    std::map<std::string, TexturePtr> textures;
    std::map<std::string, SpritePtr> sprites;
    std::map<std::string, SpriteAtlasPtr> atlases;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;
    std::set<std::string> reported;  // missing paths already warned about
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// The key includes the kind, so a path missing both as a sprite and as a sound is reported once
// for each.
void Missing(const std::string& kind, const std::string& path) {
    if (TheCache().reported.insert(kind + ":" + path).second)
        common::LogWarning("missing " + kind + " resource \"" + path + "\"");
}

// Nothing when the file cannot be opened, which callers can tell from an empty file. Binary mode
// keeps the bytes as they are, line ends included.
std::optional<std::string> ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// "a/b/c" gives "a/b"; a path without a slash gives "", which LoadSprite takes to mean there is no
// sheet to try.
std::string Parent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string Leaf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The metadata may be null; the pivot is then the centre and the scale 100 pixels per unit.
SpritePtr MakeSprite(const std::string& name, const TexturePtr& tex, const common::Json* meta, SpriteRect rect) {
    common::Vec3 pivot{0.5f, 0.5f, 0};
    float ppu = 100;
    if (meta && meta->is_object()) {
        if (auto it = meta->find("pivot"); it != meta->end()) Fields::ParseVec3(*it, pivot);
        if (auto it = meta->find("pixelsPerUnit"); it != meta->end() && it->is_number()) ppu = it->get<float>();
    }
    // Sprite::WorldSize divides by this value, so zero or less falls back to 100.
    return std::make_shared<Sprite>(name, tex, rect, pivot.XY(), ppu > 0 ? ppu : 100);
}

// Needs both the image and its index. When either is absent it gives null without a warning, since
// the callers have other sources to try or report the miss themselves.
SpriteAtlasPtr LoadSheet(const std::string& path) {
    const std::string png = common::Paths::FindAsset(path + ".png");
    const std::string index = common::Paths::FindAsset(path + ".json");
    if (png.empty() || index.empty()) return nullptr;
    // A sheet is decoded at full size whatever the screen reduction is.
    TexturePtr tex = Resources::FileTexture(png, false);
    auto text = ReadFile(index);
    if (!tex || !text) return nullptr;
    common::Json json;
    std::string why;
    if (!common::TryParseJson(*text, json, &why)) {
        common::LogWarning("sprite sheet index " + index + " is not valid JSON (" + why + ")");
        return nullptr;
    }
    // A document that is not an object yields end() here, so it takes the same exit as one without
    // the key.
    auto sprites = json.is_object() ? json.find("sprites") : json.end();
    if (sprites == json.end() || !sprites->is_object()) {
        common::LogWarning("sprite sheet index " + index + " has no \"sprites\" object");
        return nullptr;
    }
    auto atlas = std::make_shared<SpriteAtlas>();
    for (auto it = sprites->begin(); it != sprites->end(); ++it) {
        const auto& r = (*it)["rect"];
        // An entry whose rect is absent or does not have four items is left out; the others still
        // load.
        if (!r.is_array() || r.size() != 4) continue;
        SpriteRect rect{r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
        // The corner is clamped first, so the room left for the size is never negative. In a
        // texture 100 wide, x 90 with w 20 becomes w 10, and x 120 becomes x 100 with w 0.
        rect.x = std::clamp(rect.x, 0, tex->Width());
        rect.y = std::clamp(rect.y, 0, tex->Height());
        rect.w = std::clamp(rect.w, 0, tex->Width() - rect.x);
        rect.h = std::clamp(rect.h, 0, tex->Height() - rect.y);
        atlas->Add(MakeSprite(it.key(), tex, &*it, rect));
    }
    return atlas;
}

}  // namespace

// The extensions are tried in the order listed and the bare path last, so for {".ogg", ".wav"} an
// .ogg wins over a .wav of the same name.
std::string Resources::FindFile(const std::string& path, const std::vector<std::string>& extensions) {
    for (const auto& ext : extensions) {
        std::string found = common::Paths::FindAsset(path + ext);
        if (!found.empty()) return found;
    }
    return common::Paths::FindAsset(path);
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    const std::string file = FindFile(path, {".txt", ".json", ".csv"});
    if (file.empty()) {
        Missing("text", path);
        return std::nullopt;
    }
    // Text is not cached: each call reads the file again.
    return ReadFile(file);
}

std::shared_ptr<const common::Json> Resources::LoadJson(const std::string& path) {
    auto& cache = TheCache().json;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const std::string file = FindFile(path, {".json"});
    // A file that was found but cannot be opened is treated as missing.
    auto text = file.empty() ? std::nullopt : ReadFile(file);
    if (!text) {
        Missing("JSON", path);
        return nullptr;
    }
    common::Json json;
    std::string why;
    if (!common::TryParseJson(*text, json, &why)) {
        // Unlike a missing file, broken JSON is logged on each call, because neither the failure
        // nor the message is remembered.
        common::LogError("resource " + file + " is not valid JSON (" + why + ")");
        return nullptr;
    }
    auto shared = std::make_shared<const common::Json>(std::move(json));
    cache[path] = shared;
    return shared;
}

std::shared_ptr<const Template> Resources::LoadTemplate(const std::string& path) {
    auto& cache = TheCache().templates;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    // Goes through the JSON cache, so the parsed document stays cached too and a failure has
    // already been logged.
    auto json = LoadJson(path);
    if (!json) return nullptr;
    auto tmpl = Template::FromJson(*json, path);
    cache[path] = tmpl;
    return tmpl;
}

// Reads just the first 24 bytes: the 8-byte signature, the length and type of the first chunk,
// then width at offset 16 and height at 20.
bool Resources::CheckPngSize(const std::string& filePath, std::string* error) {
    unsigned char head[24] = {};
    {
        std::ifstream in(filePath, std::ios::binary);
        in.read(reinterpret_cast<char*>(head), sizeof head);
        if (in.gcount() != static_cast<std::streamsize>(sizeof head)) return true;  // the decoder says why
    }
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return true;
    // PNG numbers are big-endian: bytes 0, 0, 4, 0 give 1024.
    auto be32 = [&](int at) {
        return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
               (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
    };
    const std::uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide) {
        if (error)
            *error = "image " + filePath + " is " + std::to_string(w) + " x " + std::to_string(h) +
                     " pixels; at most " + std::to_string(kMaxImageSide) + " a side can be loaded";
        return false;
    }
    return true;
}

namespace {

// `releasable`: what the row reader read may later give its pixels back
// while undrawn (Texture::SetSource).
TexturePtr DecodeImage(const std::string& filePath, bool forScreen, bool releasable) {
    // The header is read first: a file claiming a vast size would otherwise
    // make the decoder ask for the whole bitmap's memory up front.
    if (std::string why; !Resources::CheckPngSize(filePath, &why)) {
        common::LogWarning("cannot read " + why);
        return nullptr;
    }
    PngResult png = ReadPng(filePath, forScreen ? PngSize::ForScreen : PngSize::Whole);
    if (png.status != PngRead::Done) {
        common::LogWarning("cannot read image " + filePath + ": " + png.error);
        return nullptr;
    }
    // From here on the texture counts towards the idle sweep and can be read again from this path.
    if (releasable) png.texture->SetSource(filePath);
    return png.texture;
}

}  // namespace

TexturePtr Resources::FileTexture(const std::string& filePath, bool forScreen) {
    return DecodeImage(filePath, forScreen, true);
}

// No source is set, so the pixels stay in memory as long as the texture lives.
TexturePtr Resources::DecodePng(const std::string& filePath) { return DecodeImage(filePath, false, false); }

TexturePtr Resources::DecodePngForScreen(const std::string& filePath) { return DecodeImage(filePath, true, false); }

// Gives null without a missing-resource warning when there is no file, so that LoadSprite can go
// on to a sheet and report only if that fails as well.
TexturePtr Resources::LoadTexture(const std::string& path) {
    auto& cache = TheCache().textures;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const std::string file = FindFile(path, {".png"});
    if (file.empty()) return nullptr;
    TexturePtr tex = Resources::FileTexture(file, true);
    if (tex) cache[path] = tex;
    return tex;
}

// A PNG of its own comes first, then the sheet named by the parent folder.
SpritePtr Resources::LoadSprite(const std::string& path) {
    auto& cache = TheCache().sprites;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    SpritePtr sprite;
    if (TexturePtr tex = LoadTexture(path)) {
        // The metadata is optional, so its presence is checked first; LoadJson would warn about a
        // missing file.
        auto meta = common::Paths::FindAsset(path + ".json").empty() ? nullptr : LoadJson(path);
        sprite = MakeSprite(Leaf(path), tex, meta.get(), {0, 0, tex->Width(), tex->Height()});
    } else if (!Parent(path).empty()) {
        // For "UI/icons/star" this opens the sheet "UI/icons" and takes its sprite "star". The
        // sprite holds the sheet's texture, so it can outlive the atlas.
        if (auto sheet = LoadSheet(Parent(path))) sprite = sheet->GetSprite(Leaf(path));
    }
    if (!sprite) {
        Missing("sprite", path);
        return nullptr;
    }
    cache[path] = sprite;
    return sprite;
}

// A sheet wins over a folder of the same path. A folder that yields no sprites counts as missing.
SpriteAtlasPtr Resources::LoadAtlas(const std::string& path) {
    auto& cache = TheCache().atlases;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    SpriteAtlasPtr atlas = LoadSheet(path);
    if (!atlas) {
        auto folder = std::make_shared<SpriteAtlas>();
        for (const auto& sprite : LoadAllSprites(path)) folder->Add(sprite);
        if (folder->Count() > 0) atlas = folder;
    }
    if (!atlas) {
        Missing("sprite atlas", path);
        return nullptr;
    }
    cache[path] = atlas;
    return atlas;
}

// Lists PNG files only, so sprites inside a sheet do not appear. A file that fails to load is
// skipped and the order follows ListFolder.
std::vector<SpritePtr> Resources::LoadAllSprites(const std::string& folder) {
    std::vector<SpritePtr> out;
    for (const auto& name : ListFolder(folder, ".png"))
        if (auto s = LoadSprite(folder + "/" + name)) out.push_back(s);
    return out;
}

std::shared_ptr<const AudioClip> Resources::LoadClip(const std::string& path) {
    auto& cache = TheCache().clips;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const std::string file = FindFile(path, {".ogg", ".wav"});
    Engine* engine = Engine::CurrentOrNull();
    // Clips are decoded by the running engine's audio, so without an engine even an existing file
    // is reported as missing.
    if (file.empty() || !engine) {
        Missing("sound", path);
        return nullptr;
    }
    auto clip = engine->Audio().LoadClip(file);
    // A null clip is not stored, so the next call tries again.
    if (clip) cache[path] = clip;
    return clip;
}

std::vector<std::string> Resources::ListFolder(const std::string& folder, const std::string& extension) {
    // The set both sorts the names and merges a file present under several roots.
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& root : common::Paths::AssetRoots()) {
        const std::filesystem::path dir = std::filesystem::path(root) / folder;
        // With the error code, a root that lacks the folder is passed over instead of throwing.
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            // The extension must match exactly, dot and case included: ".PNG" is not ".png".
            if (!entry.is_regular_file(ec) || entry.path().extension() != extension) continue;
            names.insert(entry.path().stem().string());
        }
    }
    return {names.begin(), names.end()};
}

// Also forgets which missing paths were reported, so their warnings can appear again.
void Resources::ClearCache() {
    auto& c = TheCache();
    c = Cache{};
}

}  // namespace engine
