// The orthographic camera: it shows `orthographicSize` world units above and
// below its position (the screen's half height), as wide as the screen's
// aspect allows. Screen points are pixels from the top left.
#pragma once

#include "common/color.hpp"
#include "engine/scene/affine.hpp"
#include "engine/scene/component.hpp"

namespace engine {

class Camera : public Component {
public:
    // The camera tagged "MainCamera", else the first enabled one; null if none.
    static Camera* Main();

    float OrthographicSize() const { return m_size; }
    void SetOrthographicSize(float size) { m_size = size > 0 ? size : m_size; }
    common::Color BackgroundColor() const { return m_background; }
    void SetBackgroundColor(common::Color c) { m_background = c; }
    // The bars beside the game in a window of another shape: the scene's
    // "letterboxColor", else the background colour.
    common::Color LetterboxColor() const { return m_hasLetterbox ? m_letterbox : m_background; }
    // Screen width over height.
    float Aspect() const;
    int PixelWidth() const;
    int PixelHeight() const;

    common::Vec3 ScreenToWorldPoint(common::Vec2 screen) const;
    common::Vec2 WorldToScreenPoint(common::Vec3 world) const;
    // World to screen pixels for a screen of the given size.
    Affine2D WorldToScreen(int screenWidth, int screenHeight) const;

    void ReadFields(const Fields& fields) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_size = 5;
    common::Color m_background{0.1f, 0.12f, 0.18f, 1};
    common::Color m_letterbox;
    bool m_hasLetterbox = false;
};

}  // namespace engine
