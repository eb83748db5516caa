// A button: runs its click listeners when a press and release both land on
// it while it is interactable.
#pragma once

#include "common/event.hpp"
#include "engine/ui/selectable.hpp"

namespace engine {

class Button : public Selectable {
public:
    common::Event<>& OnClick() { return m_onClick; }
    // Runs the listeners as a click would (tests, keyboard shortcuts).
    void Click() {
        if (IsInteractable()) m_onClick.Invoke();
    }
    void OnPointerClick() override { Click(); }

private:
    common::Event<> m_onClick;
};

}  // namespace engine
