// GetBallPanel: offered when the player runs out of balls — a rewarded video
// for a refill, or "No, thanks". A modal panel of the main layer
// (GetBallPanelOpen, SetGetBallChance).
#pragma once

#include "ui/ui_base_element.hpp"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace panels {

class GetBallPanel : public ui::UIBaseElement {
public:
    engine::Text* titleText = nullptr;
    engine::Text* getBallDes1Text = nullptr;
    engine::Text* getBallDes2Text = nullptr;
    engine::Button* getBallBtn = nullptr;
    engine::Button* noThanksBtn = nullptr;
    engine::Image* _blackMask = nullptr;
    engine::CanvasGroup* _panelCg = nullptr;
    bool isAdClick = false;

    void InitElement(engine::GameObject* parent) override;
    engine::Button* BackButton() const override { return noThanksBtn; }
    void GetBallAddOpen();
    void SetGetBallChance(int refillsLeft);
    void OpenUI() override;
    void CloseUI() override;
    void GetClick();
    bool IsShown() const { return m_shown; }

private:
    bool m_shown = false;
};

}  // namespace panels
