// UIBaseElement: the base of every panel and indicator. A panel finds its
// children, wires its buttons and subscribes to its commands in InitElement;
// OpenUI and CloseUI are called first by the panel's own open and close.
// A modal panel (MaskControl true) pushes the control mask once per open and
// pops once per counted open when it closes, so two opens and one close
// leave the mask as it was before.
#pragma once

#include <utility>
#include <vector>

#include "engine/scene/component.hpp"
#include "ui/ui_command_registry.hpp"

namespace engine {
class Button;
}

namespace ui {

class UIBaseElement : public engine::Component {
public:
    // Finds children, wires buttons, registers commands; `parent` is the layer.
    virtual void InitElement(engine::GameObject* parent) = 0;
    // Counts the open and pushes the control mask for a modal panel.
    virtual void OpenUI();
    // Pops the mask once per counted open and resets the count.
    virtual void CloseUI();
    // Back to the state after InitElement (nothing in the base).
    virtual void ResetUI() {}
    // The button the back key (Escape, a phone's back button) presses while
    // this panel is the top one shown: its close or "later" button. Null: the
    // panel has none, and the back key does nothing while it is on top.
    virtual engine::Button* BackButton() const { return nullptr; }
    // Whether the back key leaves the game from this panel, as from the bare
    // board (a screen the game starts on rather than a dialog over it).
    virtual bool BackAsksToQuit() const { return false; }
    // Subscribes a handler through the UI manager.
    virtual UIHandlerId RegisterCMD(UICommands cmd, UIHandler handler);
    // Removes a handler registered by RegisterCMD.
    virtual void UnregisterCMD(UICommands cmd, UIHandlerId id);

    bool MaskControl() const { return m_maskControl; }
    void SetMaskControl(bool modal) { m_maskControl = modal; }
    int OpenCount() const { return m_openCount; }

    // A panel that goes takes its handlers with it, so a command sent after
    // a scene reload never reaches a freed panel. Derived panels that
    // override OnDestroy call this one.
    void OnDestroy() override;

    // Moves the panel just above the sibling at `openerIndex` (the panel
    // that opened it); used by panels opened with a sibling index.
    void PlaceAboveSibling(int openerIndex);

private:
    std::vector<std::pair<UICommands, UIHandlerId>> m_registrations;
    bool m_maskControl = false;
    int m_openCount = 0;
};

}  // namespace ui
