// FeverPanel: the summary shown when prop time ends — the score and the
// coins and dollars it brought — which closes by itself after 2.5 s.
// A modal panel of the second layer, opened by ShowFeverPanel.
#pragma once

#include "engine/tween/sequence.hpp"
#include "ui/ui_base_element.hpp"

namespace engine {
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace panels {

class FeverPanel : public ui::UIBaseElement {
public:
    static constexpr float SHOW_SECONDS = 2.5f;

    engine::Text* scoreText = nullptr;
    engine::Text* chipText = nullptr;
    engine::Text* moneyText = nullptr;
    engine::Image* _blackMask = nullptr;
    engine::CanvasGroup* _panelCg = nullptr;

    void InitElement(engine::GameObject* parent) override;
    void ShowFeverPanel(const std::string& score, const std::string& coins, const std::string& dollars);
    void CloseUI() override;

private:
    engine::Tween m_autoClose;
};

}  // namespace panels
