/*
 * Finds a sprite by turning its type into a child object's name and reading the sprite that child
 * displays, with null when there is no such child or it draws no sprite.
 */
#include "ui/sprite_load.hpp"

#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/image.hpp"
#include "support/common_scene.hpp"

namespace ui {

const char* SpriteTypeName(SpriteType type) {
    switch (type) {
    case SpriteType::TagPos: return "TagPos";
    case SpriteType::BobmRange: return "BobmRange";
    case SpriteType::Hand: return "Hand";
    }
    return "";
}

engine::SpritePtr SpriteLoad::GetSprite(SpriteType type) const {
    engine::GameObject* child = support::CommonScene::FindChild(gameObject(), SpriteTypeName(type));
    if (!child) return nullptr;
    // A UI image takes precedence over a sprite renderer on the same child.
    if (auto* image = child->GetComponent<engine::Image>()) return image->GetSprite();
    if (auto* renderer = child->GetComponent<engine::SpriteRenderer>()) return renderer->GetSprite();
    return nullptr;
}

}  // namespace ui
