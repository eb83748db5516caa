// SpriteLoad: a scene object whose direct children each show one sprite the
// aiming and tutorial views need; the child's name is the SpriteType's name.
#pragma once

#include "engine/resources/sprite.hpp"
#include "engine/scene/component.hpp"
#include "support/mono_singleton.hpp"

namespace ui {

enum class SpriteType { TagPos = 0, BobmRange = 1, Hand = 2 };

const char* SpriteTypeName(SpriteType type);

class SpriteLoad : public support::MonoSingleton<SpriteLoad> {
public:
    // The sprite of the child named after the type (its image or sprite
    // renderer), or null when there is no such child.
    engine::SpritePtr GetSprite(SpriteType type) const;
};

}  // namespace ui
