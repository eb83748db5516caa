/*
 * Holds the bubble sprites and starts the board once. Awake publishes the instance and fills a map
 * from type number to sprite, which GetBubbleSprite reads; GetSprite goes straight to the atlas.
 * StartGame, which Update calls when m_isStartGame is set, creates the board template as a child.
 */
#include "play/bubble_core.hpp"

#include "board/app_const.hpp"
#include "common/log.hpp"
#include "engine/core/time.hpp"
#include "engine/engine.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/fields.hpp"

namespace play {

using BubblesCore::NodeType;

void BubbleCore::ReadFields(const engine::Fields& f) {
    m_LoadPath = f.String("m_LoadPath", m_LoadPath);
    SpritePath = f.String("SpritePath", SpritePath);
    m_isStartGame = f.Bool("m_isStartGame", m_isStartGame);
}

void BubbleCore::Awake() {
    Instance = this;
    engine::Time::SetTargetFrameRate(BubblesCore::AppConst::GameRate);
    m_atlas = engine::Resources::LoadAtlas(SpritePath);
    if (!m_atlas) {
        common::LogError("BubbleCore: no sprite atlas at " + SpritePath);
        return;
    }
    for (int v : {1, 2, 3, 4, 5, 6, 3001, 3002}) {
        const std::string key = std::to_string(v);
        engine::SpritePtr s = m_atlas->GetSprite("bubble_" + key);
        if (!s) common::LogError("BubbleCore: the atlas has no bubble_" + key);
        // A missing sprite is stored as null, so GetBubbleSprite later returns null for it without
        // logging again.
        m_bubbleSprites[key] = s;
    }
}

void BubbleCore::Update() {
    if (m_isStartGame && !m_started) StartGame();
}

void BubbleCore::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void BubbleCore::StartGame() {
    if (m_started) {
        common::LogWarning("BubbleCore: the board is already started");
        return;
    }
    // Set before the template is created, so a failed creation is not retried by Update on every
    // frame.
    m_started = true;
    engine::GameObject* core = engine::Instantiate(m_LoadPath, gameObject());
    if (!core) {
        common::LogError("BubbleCore: cannot create the board template " + m_LoadPath);
        return;
    }
    core->SetLocalPosition({0, 0, 0});
    core->SetLocalScale(1.0f);
}

engine::SpritePtr BubbleCore::GetBubbleSprite(NodeType type) const {
    // Keys are the type's number as text: type 3001 is found under "3001", loaded from
    // bubble_3001.
    auto it = m_bubbleSprites.find(std::to_string(static_cast<int>(type)));
    if (it == m_bubbleSprites.end()) {
        common::LogError("no bubble sprite for type " + std::to_string(static_cast<int>(type)));
        return nullptr;
    }
    return it->second;
}

engine::SpritePtr BubbleCore::GetSprite(const std::string& name) const {
    return m_atlas ? m_atlas->GetSprite(name) : nullptr;
}

}  // namespace play

namespace play {
BubbleCore::~BubbleCore() { OnDestroy(); }
}  // namespace play
