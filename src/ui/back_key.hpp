// BackKey: what the back key does (Escape on a keyboard, a phone's back
// button). It presses the back button of the top panel shown (its close or
// "later" button), exactly as a tap on that button would, so every panel
// closes by its own path; a panel on top without one (a prize being shown,
// the wheel before its close button appears) keeps the key from doing
// anything. On the bare board (and the loading screen) it asks whether to
// quit.
//
// "Top" is the drawing order: the notice layer over the second, main and HUD
// layers, and within a layer the later sibling over the earlier. Overlays
// above every layer (the desktop's advert card and push request) take the
// key first in their Update; this answers in LateUpdate with what is left.
#pragma once

#include "engine/scene/component.hpp"

namespace ui {

class UIBaseElement;
class UIManager;

class BackKey : public engine::Component {
public:
    void LateUpdate() override;
    // One press of the back key.
    void GoBack();
    // The panel the back key speaks to; null on the bare board.
    UIBaseElement* TopPanel() const;

private:
    UIManager* Manager() const;
};

}  // namespace ui
