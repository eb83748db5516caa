#include "ui/back_key.hpp"

#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "ui/quit_panel.hpp"
#include "ui/ui_base_element.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui/ui_manager.hpp"

namespace ui {
namespace {

bool IsShown(const engine::Component* c) { return c && c->gameObject()->ActiveInHierarchy(); }

// Up on screen and answering the back key: opened and not closed yet, or
// showing a back button (the update dialog shows itself without an open).
bool Holds(const UIBaseElement* e) {
    if (!IsShown(e)) return false;
    return e->OpenCount() > 0 || IsShown(e->BackButton());
}

}  // namespace

void BackKey::LateUpdate() {
    if (engine::Input::TakeKeyDown(engine::Key::Back)) GoBack();
}

UIManager* BackKey::Manager() const { return gameObject()->GetComponent<UIManager>(); }

UIBaseElement* BackKey::TopPanel() const {
    UIManager* mgr = Manager();
    if (!mgr) return nullptr;
    const UILayerModul* layers[] = {mgr->noticeModul, mgr->secondUI, mgr->mainUI, mgr->hud};
    for (const UILayerModul* layer : layers) {
        if (!layer) continue;
        const std::vector<UIBaseElement*> elements = layer->GetUIElements();
        for (auto it = elements.rbegin(); it != elements.rend(); ++it)
            if (Holds(*it)) return *it;
    }
    return nullptr;
}

void BackKey::GoBack() {
    UIBaseElement* top = TopPanel();
    if (top && !top->BackAsksToQuit()) {
        engine::Button* back = top->BackButton();
        if (IsShown(back)) back->Click();
        return;
    }
    // Something modal that is not a panel holds the board: leave it be.
    if (!top && UIManager::ControlMaskDepth() > 0) return;
    UIManager* mgr = Manager();
    if (mgr && mgr->noticeModul && mgr->noticeModul->quitPanel) mgr->noticeModul->quitPanel->Ask();
}

}  // namespace ui
