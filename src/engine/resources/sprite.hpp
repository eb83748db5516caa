// A sprite: a rectangle of a texture, with a pivot (0..1 from the bottom
// left, the point placed at the object's position) and its pixels per world
// unit (100 unless its metadata says otherwise: a 100-pixel sprite is one
// unit wide in the world, and 100 canvas units wide in the UI).
#pragma once

#include "common/vector.hpp"
#include "engine/resources/texture.hpp"

#include <memory>
#include <string>

namespace engine {

struct SpriteRect {
    int x = 0, y = 0, w = 0, h = 0;  // texture pixels, y from the top
};

class Sprite {
public:
    Sprite(std::string name, TexturePtr texture, SpriteRect rect, common::Vec2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = 100.0f)
        : m_name(std::move(name)), m_texture(std::move(texture)), m_rect(rect), m_pivot(pivot), m_ppu(pixelsPerUnit) {}

    const std::string& Name() const { return m_name; }
    const TexturePtr& GetTexture() const { return m_texture; }
    const SpriteRect& Rect() const { return m_rect; }
    common::Vec2 Pivot() const { return m_pivot; }
    float PixelsPerUnit() const { return m_ppu; }
    // Size in world units.
    common::Vec2 WorldSize() const { return {m_rect.w / m_ppu, m_rect.h / m_ppu}; }

private:
    std::string m_name;
    TexturePtr m_texture;
    SpriteRect m_rect;
    common::Vec2 m_pivot;
    float m_ppu;
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
