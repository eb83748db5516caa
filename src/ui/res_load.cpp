/*
 * Turns short resource names into full paths and hands them to the engine's resource loader. The
 * helpers build on each other: the ball and turntable lookups add their folder and pass through
 * GetSprite, which adds the dynamic sprite folder, and UI templates get their own prefix before
 * they are loaded or instantiated. Nothing is cached at this level except sprite atlases, which
 * stay in one map shared by LoadSprite and ClearCache.
 */
#include "ui/res_load.hpp"

#include <map>

#include "engine/engine.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/template.hpp"

namespace ui {

using engine::Resources;

std::shared_ptr<const engine::Template> ResLoad::GetTemplate(const std::string& path) {
    return Resources::LoadTemplate(path);
}
engine::SpritePtr ResLoad::GetSpriteAsset(const std::string& path) { return Resources::LoadSprite(path); }
engine::AudioClipPtr ResLoad::GetClip(const std::string& path) { return Resources::LoadClip(path); }
std::optional<std::string> ResLoad::GetText(const std::string& path) { return Resources::LoadText(path); }

std::vector<engine::SpritePtr> ResLoad::GetSpriteAssets(const std::string& folder) {
    return Resources::LoadAllSprites(folder);
}

std::vector<engine::AudioClipPtr> ResLoad::GetClips(const std::string& folder) {
    std::vector<engine::AudioClipPtr> out;
    // All .wav clips come before the .ogg ones, and a clip that fails to load is left out, so the
    // result can be shorter than the folder listing.
    for (const char* ext : {".wav", ".ogg"})
        for (const auto& name : Resources::ListFolder(folder, ext))
            if (auto clip = Resources::LoadClip(folder + "/" + name)) out.push_back(clip);
    return out;
}

std::shared_ptr<const engine::Template> ResLoad::GetUI(const std::string& path) {
    return GetTemplate(std::string(UI_PATH) + path);
}

engine::GameObject* ResLoad::InstantiateUI(const std::string& path, engine::GameObject* parent) {
    auto tmpl = GetUI(path);
    // A missing template gives null instead of an object, so callers have to test the result.
    if (!tmpl) return nullptr;
    return engine::Engine::Current().Instantiate(tmpl, parent);
}

engine::SpritePtr ResLoad::GetSprite(const std::string& path) {
    return GetSpriteAsset(std::string(UI_DYNAMICSPRITES_PATH) + path);
}
std::vector<engine::SpritePtr> ResLoad::GetSprites(const std::string& path) {
    return GetSpriteAssets(std::string(UI_DYNAMICSPRITES_PATH) + path);
}
engine::SpritePtr ResLoad::GetBallSprite(const std::string& path) {
    // The prefixes stack up: "red" becomes "Ball/red" here and "DynamicSprites/Ball/red" in
    // GetSprite.
    return GetSprite(std::string(DEFAULT_BALL) + path);
}
engine::SpritePtr ResLoad::GetTurntableSprite(const std::string& path) {
    return GetSprite(std::string(UI_TURNTABLE_PATH) + path);
}
std::vector<engine::SpritePtr> ResLoad::GetDynamicSprites() { return GetSprites("Common"); }

std::shared_ptr<const engine::Template> ResLoad::GetBall(const std::string& path) {
    return GetTemplate(BALL_PATH + (path.empty() ? std::string(DEFAULT_BALL) : path));
}

namespace {
// A static inside the function is built on first use, so the map is ready even for a call made
// during static initialization.
std::map<std::string, engine::SpriteAtlasPtr>& Atlases() {
    static std::map<std::string, engine::SpriteAtlasPtr> atlases;
    return atlases;
}
}  // namespace

engine::SpritePtr SpritsLoader::LoadSprite(const std::string& atlas, const std::string& sprite) {
    auto& atlases = Atlases();
    auto it = atlases.find(atlas);
    if (it == atlases.end()) {
        auto loaded = Resources::LoadAtlas(atlas);
        // A failed load is not remembered, so the next request for the same atlas tries again.
        if (!loaded) return nullptr;
        it = atlases.emplace(atlas, loaded).first;
    }
    return it->second->GetSprite(sprite);
}

// Drops the map's hold on every atlas; the next LoadSprite for one loads it anew.
void SpritsLoader::ClearCache() { Atlases().clear(); }

}  // namespace ui
