// FresherChecker: the one-time welcome shown after a player's first money
// prize while a balance is still zero. It can be dismissed by a tap anywhere
// once its hint appears (1.5 s after opening); the stored int "Fresher"
// keeps it from ever showing again. A modal panel of the HUD layer.
#pragma once

#include "ui/ui_base_element.hpp"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace panels {

class FresherChecker : public ui::UIBaseElement {
public:
    static constexpr const char* PREF_KEY = "Fresher";
    static constexpr float HINT_DELAY = 1.5f;

    engine::Button* closeBtn = nullptr;
    engine::Text* clickAnywhereText = nullptr;

    void InitElement(engine::GameObject* parent) override;
    engine::Button* BackButton() const override { return closeBtn; }
    void OpenFresherUI();
    void CloseUI() override;
};

}  // namespace panels
