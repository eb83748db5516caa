// A horizontal slider (left to right): a value between min and max shown by
// a fill rectangle (its right anchor follows the value) and a handle (its
// anchors follow the value), both named by path in the file ("fillRect",
// "handleRect"). Dragging sets the value from the pointer's x over the
// slider's rectangle.
#pragma once

#include "common/event.hpp"
#include "engine/ui/selectable.hpp"

namespace engine {

class GameObject;

class Slider : public Selectable {
public:
    float Value() const { return m_value; }
    // Clamped (and rounded with whole numbers); listeners run when it changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float MinValue() const { return m_min; }
    float MaxValue() const { return m_max; }
    void SetRange(float min, float max);
    float NormalizedValue() const;
    common::Event<float>& OnValueChanged() { return m_onValueChanged; }
    Tween TweenValue(float end, float duration);

    void OnPointerDown(common::Vec2 screen) override;
    void OnDrag(common::Vec2 screen) override;
    void ReadFields(const Fields& fields) override;
    void Start() override { UpdateVisuals(); }

private:
    void UpdateVisuals();
    void SetFromScreen(common::Vec2 screen);

    float m_min = 0;
    float m_max = 1;
    float m_value = 0;
    bool m_wholeNumbers = false;
    GameObject* m_fill = nullptr;
    GameObject* m_handle = nullptr;
    common::Event<float> m_onValueChanged;
};

}  // namespace engine
