// LoadingPanel: the start-up screen with its progress bar, on screen from UI
// start-up until LoadingPanelClose (10016). LoadingProgress (10044) moves the
// bar to a target over a duration (replacing any running move, so the bar
// continues from where it is) and can call an action a delay after.
#pragma once

#include <string>

#include "ui/ui_base_element.hpp"

namespace engine {
class Button;
class Image;
class Slider;
class Text;
}  // namespace engine

namespace ui {

class LoadingPanel : public UIBaseElement {
public:
    void InitElement(engine::GameObject* parent) override;
    // The first screen of a run: back from it leaves the game.
    bool BackAsksToQuit() const override { return true; }
    void OpenPanel(const UIArgs& args);
    void ClosePanel(const UIArgs& args);
    void OnProgress(const UIArgs& args);
    // The start-up conversation stopped: the bar goes back to empty, the
    // reason shows in the tip line and the try-again button until it is pressed.
    void ShowRetry(const UIArgs& args);

    // A fill of 0..1 as the bar's label: one decimal only when needed ("50%", "70.5%").
    static std::string ProgressText(float value);

    engine::Slider* Bar() const { return barSlider; }
    engine::Button* RetryButton() const { return retryBtn; }
    engine::Text* BarText() const { return barText; }

private:
    engine::Slider* barSlider = nullptr;
    engine::Text* barText = nullptr;
    engine::Text* tipText = nullptr;
    engine::Image* fillImg = nullptr;
    engine::Button* retryBtn = nullptr;
    UIAction m_retry;
    engine::Tween _mainSe;
};

}  // namespace ui
