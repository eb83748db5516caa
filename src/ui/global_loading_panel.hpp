// GlobalLoadingPanel: the spinning ring that blocks play while the game
// waits for an advert or a reply. GlobalLoading (10025) true opens it (a
// modal open: it pushes the control mask), false closes it (one pop per
// counted open; a false with no open before does nothing).
#pragma once

#include "ui/ui_base_element.hpp"

namespace engine {
class Image;
}

namespace ui {

class GlobalLoadingPanel : public UIBaseElement {
public:
    static constexpr float TURN_TIME = 1.0f;  // seconds per full turn

    void InitElement(engine::GameObject* parent) override;
    void OpenUI() override;
    void CloseUI() override;
    void SetGlobalLoading(const UIArgs& args);

    bool Spinning() const { return rotateTween.IsActive(); }
    engine::Image* Ring() const { return ringImg; }

private:
    engine::GameObject* Mgr = nullptr;
    engine::Image* ringImg = nullptr;
    engine::Tween rotateTween;
};

}  // namespace ui
