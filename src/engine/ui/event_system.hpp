// The UI event system: each frame, after input, it finds the topmost UI
// graphic under the pointer (canvases in reverse drawing order, graphics
// with raycastTarget, transparency groups that block raycasts), and drives
// the controls: press, drag, release and click (a release over the control
// that was pressed). A press on a control selects it, and the selection
// stays until a press lands elsewhere; game code asks CurrentSelected() to
// keep a press on a button from also reaching the board. A press inside a
// scroll view also goes to the view; once the view takes it as a drag, the
// pressed control is let go without a click. The wheel goes to the scroll
// view under the pointer.
#pragma once

#include "common/vector.hpp"
#include "engine/tween/tween.hpp"

#include <vector>

namespace engine {

class Canvas;
class Engine;
class Input;
class GameObject;
class Graphic;
class ScrollView;
class Selectable;

class EventSystem {
public:
    // The current engine's event system.
    static EventSystem& Current();

    GameObject* CurrentSelected() const;
    void SetSelected(GameObject* object);
    // The pointer is over a UI graphic that takes raycasts.
    bool IsPointerOverUI() const { return m_overUI; }

    // Topmost raycast target under a screen point, or null.
    Graphic* RaycastUI(Engine& engine, common::Vec2 screen) const;

    // Called by the frame loop after the input has taken this frame's events.
    void Process(Engine& engine, const Input& input);

private:
    GameObject* m_selected = nullptr;
    LifetimeToken m_selectedLife;
    Selectable* m_pressed = nullptr;
    LifetimeToken m_pressedLife;
    ScrollView* m_scroll = nullptr;  // the view the press is in
    LifetimeToken m_scrollLife;
    bool m_overUI = false;
    mutable std::vector<Canvas*> m_rayCanvases;
    mutable std::vector<Graphic*> m_rayGraphics;
};

}  // namespace engine
