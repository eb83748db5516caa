// Components of the example scenes (assets/Scenes/TweenDemo, RaycastDemo,
// UiDemo). They show, in a few lines each, how game code uses the engine,
// and the headless tests render them as smoke tests.
#pragma once

#include "engine/resources/sprite.hpp"
#include "engine/scene/component.hpp"

#include <vector>

namespace engine {

class Text;
class Button;
class Slider;
class SpriteRenderer;

// Plays a looping sequence on each child: move out with an overshoot, grow
// (joined), wait, spin, recolour in a callback, then play back (yoyo).
class TweenSequenceDemo : public Component {
public:
    void Start() override;
    void ReadFields(const Fields& fields) override;

private:
    float m_distance = 3;
    float m_duration = 0.8f;
};

// Sweeps a ray from its object's position, bouncing off objects tagged
// "wall", and shows the path as dots plus a ring where it ends, every frame.
class RaycastBounceDemo : public Component {
public:
    void Start() override;
    void Update() override;
    void ReadFields(const Fields& fields) override;

private:
    SpriteRenderer* Dot(std::size_t i);

    float m_sweepDegrees = 55;
    float m_speed = 0.6f;
    int m_maxBounces = 4;
    SpritePtr m_dotSprite;
    GameObject* m_marker = nullptr;
    std::vector<SpriteRenderer*> m_dots;
};

// A counter button that recolours a sprite and a slider that scales it;
// texts show both.
class UiPanelDemo : public Component {
public:
    void ReadFields(const Fields& fields) override;
    void Start() override;

private:
    Button* m_button = nullptr;
    Slider* m_slider = nullptr;
    Text* m_countText = nullptr;
    Text* m_valueText = nullptr;
    GameObject* m_target = nullptr;
    int m_clicks = 0;
};

void RegisterExampleComponents();

}  // namespace engine
