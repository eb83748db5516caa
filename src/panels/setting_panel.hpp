// SettingPanel: the sound switch and the terms and privacy pages. A modal
// panel of the second layer, opened by OpenSettingPanel (optionally with the
// opener's sibling index, so it lies just above the menu).
#pragma once

#include "ui/ui_base_element.hpp"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace panels {

class SettingPanel : public ui::UIBaseElement {
public:
    static constexpr float HANDLE_SECONDS = 0.2f;

    engine::Button* audioBtn = nullptr;
    engine::Button* privacyBtn = nullptr;
    engine::Button* termsBtn = nullptr;
    engine::Button* closeBtn = nullptr;
    engine::GameObject* handle = nullptr;
    engine::GameObject* onpos = nullptr;
    engine::GameObject* offpos = nullptr;
    engine::Image* soundIcon = nullptr;  // the loudspeaker beside the switch: crossed out while sound is off

    void InitElement(engine::GameObject* parent) override;
    engine::Button* BackButton() const override { return closeBtn; }
    void OpenPanel(const ui::UIArgs& args);
    void CloseUI() override;
    void OnAudioClick();

private:
    // The track's face and the loudspeaker follow the switch (the handle
    // moves on its own).
    void ShowTrack(bool soundOn);
};

}  // namespace panels
