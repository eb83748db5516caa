// BubbleCore: the board's bootstrap. It asks for 60 frames per second, loads
// the bubble sprites of the atlas "DynamicSprites/home" and, on StartGame,
// creates the board template "Prefabs/Core" under itself. With m_isStartGame
// set it starts the board on its own first frame (offline play).
#pragma once

#include <map>
#include <string>

#include "board/node_type.hpp"
#include "engine/resources/sprite_atlas.hpp"
#include "engine/scene/component.hpp"

namespace play {

class BubbleCore : public engine::Component {
public:
    static inline BubbleCore* Instance = nullptr;

    std::string m_LoadPath = "Prefabs/Core";
    std::string SpritePath = "DynamicSprites/home";
    bool m_isStartGame = false;

    void StartGame();
    // The bubble sprite of a colour or prop; null (logged) for any other type.
    engine::SpritePtr GetBubbleSprite(BubblesCore::NodeType type) const;
    // Any other sprite of the atlas by name ("tag_pos", "hand"), or null.
    engine::SpritePtr GetSprite(const std::string& name) const;

    void ReadFields(const engine::Fields& f) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    ~BubbleCore() override;

private:
    engine::SpriteAtlasPtr m_atlas;
    std::map<std::string, engine::SpritePtr> m_bubbleSprites;
    bool m_started = false;
};

}  // namespace play
