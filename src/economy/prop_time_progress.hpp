// PropTimeProgress: the prop-time bar on the HUD. Outside prop time it shows
// the points toward it (0-100) with a flash of the change ("+3"); in prop
// time it counts down from 100 to 0 over the phase and ends it at 0.
#pragma once

#include "common/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/tween/tween.hpp"
#include "ui/ui_base_element.hpp"

namespace engine {
class Text;
class Image;
class Animator;
}

namespace economy {

class PropTimeProgress : public engine::Component {
public:
    static inline PropTimeProgress* Instance = nullptr;
    ~PropTimeProgress() override;

    void ReadFields(const engine::Fields& fields) override;
    void Awake() override;

    void Add(int v);
    void EnterShowTime(float t);
    void EndShowTime();

    int Value() const { return m_v; }

    float m_maskMaxY = 600;
    float m_maskMinY = 0;
    float m_rangH = 600;

private:
    void Show(float v);
    void RestAddText();

    engine::Text* m_add = nullptr;
    engine::Text* m_value = nullptr;
    engine::Image* m_mask = nullptr;
    engine::Animator* m_an = nullptr;
    engine::Animator* m_flyAn = nullptr;
    common::Vec3 m_addPos{};
    int m_v = 0;
    float m_shown = 0;
    engine::Tween m_valueTween;
    engine::Tween m_addTween;
};

// Carries the bar in the UI tree.
class PropTimeProgressUI : public ui::UIBaseElement {
public:
    void InitElement(engine::GameObject*) override {}
};

}  // namespace economy
