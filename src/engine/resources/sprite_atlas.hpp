// A sprite atlas: sprites by name, from a folder of PNGs or from one sheet
// (NAME.png) with its index (NAME.json: {"sprites": {"bubble_1": {"rect":
// [x, y, w, h], "pivot": [0.5, 0.5]}}}, rect in pixels from the top left).
#pragma once

#include "engine/resources/sprite.hpp"

#include <map>
#include <string>
#include <vector>

namespace engine {

class SpriteAtlas {
public:
    void Add(SpritePtr sprite) { m_sprites[sprite->Name()] = std::move(sprite); }
    // Null when the atlas has no sprite of that name.
    SpritePtr GetSprite(const std::string& name) const {
        auto it = m_sprites.find(name);
        return it == m_sprites.end() ? nullptr : it->second;
    }
    std::size_t Count() const { return m_sprites.size(); }
    std::vector<SpritePtr> All() const {
        std::vector<SpritePtr> out;
        for (const auto& [n, s] : m_sprites) out.push_back(s);
        return out;
    }

private:
    std::map<std::string, SpritePtr> m_sprites;
};

using SpriteAtlasPtr = std::shared_ptr<const SpriteAtlas>;

}  // namespace engine
