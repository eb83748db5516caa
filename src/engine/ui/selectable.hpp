// The base of UI controls (button, slider): interactable or not (also off
// when an enclosing transparency group is not interactable), with a colour
// tint on its target graphic for the normal, pressed and disabled states.
#pragma once

#include "common/color.hpp"
#include "common/vector.hpp"
#include "engine/scene/component.hpp"

namespace engine {

class Graphic;

class Selectable : public Component {
public:
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool on);
    // Interactable and every enclosing group lets it be.
    bool IsInteractable() const;
    Graphic* TargetGraphic() const { return m_target; }
    void SetTargetGraphic(Graphic* g) { m_target = g; }

    // Pointer callbacks from the event system (screen pixels).
    virtual void OnPointerDown(common::Vec2 screen);
    virtual void OnPointerUp(common::Vec2 screen);
    virtual void OnPointerClick() {}
    virtual void OnDrag(common::Vec2 screen) { (void)screen; }

    void Awake() override;
    void ReadFields(const Fields& fields) override;

protected:
    void ApplyTint();

    bool m_interactable = true;
    bool m_pressed = false;
    Graphic* m_target = nullptr;
    common::Color m_pressedTint{0.78f, 0.78f, 0.78f, 1};
    common::Color m_disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
};

}  // namespace engine
