// ResLoad: every template, sprite, clip and text the game loads by resource
// path goes through here (paths relative to the asset folders, without
// extensions). A missing resource yields null (the engine logs it).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/sprite.hpp"
#include "engine/services/audio_clip.hpp"

namespace engine {
class Template;
class GameObject;
}  // namespace engine

namespace ui {

class ResLoad {
public:
    static constexpr const char* UI_PATH = "Prefabs/UI/";
    static constexpr const char* UI_DYNAMICSPRITES_PATH = "DynamicSprites/";
    static constexpr const char* UI_TURNTABLE_PATH = "MainUI/Turntable/";
    static constexpr const char* DEFAULT_BALL = "Ball/";
    static inline const std::string BALL_PATH = "Prefabs/Balls";

    // GetAsset for each kind the game loads.
    static std::shared_ptr<const engine::Template> GetTemplate(const std::string& path);
    static engine::SpritePtr GetSpriteAsset(const std::string& path);
    static engine::AudioClipPtr GetClip(const std::string& path);
    static std::optional<std::string> GetText(const std::string& path);
    // GetAssets: every sprite / clip directly under a folder, by name.
    static std::vector<engine::SpritePtr> GetSpriteAssets(const std::string& folder);
    static std::vector<engine::AudioClipPtr> GetClips(const std::string& folder);

    // "Prefabs/UI/" + path.
    static std::shared_ptr<const engine::Template> GetUI(const std::string& path);
    static engine::GameObject* InstantiateUI(const std::string& path, engine::GameObject* parent);

    // "DynamicSprites/" + path, and the folder forms.
    static engine::SpritePtr GetSprite(const std::string& path);
    static std::vector<engine::SpritePtr> GetSprites(const std::string& path);
    static engine::SpritePtr GetBallSprite(const std::string& path);
    static engine::SpritePtr GetTurntableSprite(const std::string& path);
    static std::vector<engine::SpritePtr> GetDynamicSprites();
    // "Prefabs/Balls" + path, or + "Ball/" for an empty path.
    static std::shared_ptr<const engine::Template> GetBall(const std::string& path);
};

// SpriteGetter.GetSprite: the same lookup as ResLoad::GetSprite.
class SpriteGetter {
public:
    static engine::SpritePtr GetSprite(const std::string& path) { return ResLoad::GetSprite(path); }
};

// SpritsLoader: named sprites out of sprite atlases; an atlas is kept after
// its first successful load.
class SpritsLoader {
public:
    static engine::SpritePtr LoadSprite(const std::string& atlas, const std::string& sprite);
    static void ClearCache();
};

}  // namespace ui
