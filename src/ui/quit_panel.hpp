// QuitPanel: "Leave the game?", asked when the back key (Escape, a phone's
// back button) is pressed on the bare board. "Quit" ends the run the way
// closing the window does (everything is stored as it happens, so nothing
// is lost); "Keep playing", or the back key again, closes it. Modal while
// up: the board takes no shots behind it.
#pragma once

#include "ui/text_ids.hpp"
#include "ui/ui_base_element.hpp"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace ui {

class QuitPanel : public UIBaseElement {
public:
    static constexpr const char* TEMPLATE = "NoticeUI/QuitPanel";
    // Texts of the dialog.
    static constexpr int TEXT_TITLE = kTextQuitTitle;
    static constexpr int TEXT_BODY = kTextQuitBody;
    static constexpr int TEXT_QUIT = kTextQuitButton;
    static constexpr int TEXT_STAY = kTextStayButton;

    void InitElement(engine::GameObject* parent) override;
    void CloseUI() override;
    engine::Button* BackButton() const override { return m_stay; }

    // Shows the question (again, if it is already up: nothing changes).
    void Ask();
    bool Shown() const;
    engine::Button* QuitButton() const { return m_quit; }

private:
    void Quit();

    engine::Button* m_quit = nullptr;
    engine::Button* m_stay = nullptr;
    engine::CanvasGroup* m_card = nullptr;
    engine::Image* m_backdrop = nullptr;
};

}  // namespace ui
