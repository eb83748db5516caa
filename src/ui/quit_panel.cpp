#include "ui/quit_panel.hpp"

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "support/common.hpp"
#include "ui/text_getter.hpp"
#include "ui/ui_manager.hpp"

namespace ui {
namespace {

template <typename T>
T* Child(engine::GameObject* root, const char* path) {
    engine::GameObject* o = root->Find(path);
    T* t = o ? o->GetComponent<T>() : nullptr;
    if (!t) common::LogError(std::string("QuitPanel: no ") + path);
    return t;
}

void SetText(engine::GameObject* root, const char* path, int key) {
    if (auto* t = Child<engine::Text>(root, path)) t->SetText(TextGetter::Get(key));
}

engine::Button* WireButton(engine::GameObject* root, const char* path, std::function<void()> action) {
    auto* button = Child<engine::Button>(root, path);
    if (button)
        button->OnClick().Subscribe([action = std::move(action)] {
            support::Common::PlaySoundEffect("Game:ui_button1");
            action();
        });
    return button;
}

}  // namespace

void QuitPanel::InitElement(engine::GameObject*) {
    engine::GameObject* self = gameObject();
    SetText(self, "root/panel/title_text", TEXT_TITLE);
    SetText(self, "root/panel/body_text", TEXT_BODY);
    SetText(self, "root/panel/quitBtn/label", TEXT_QUIT);
    SetText(self, "root/panel/stayBtn/label", TEXT_STAY);
    m_quit = WireButton(self, "root/panel/quitBtn", [this] { Quit(); });
    m_stay = WireButton(self, "root/panel/stayBtn", [this] { CloseUI(); });
    m_card = Child<engine::CanvasGroup>(self, "root/panel");
    m_backdrop = Child<engine::Image>(self, "blackMask");
    SetMaskControl(true);
    self->SetActive(false);
}

bool QuitPanel::Shown() const { return gameObject()->ActiveSelf(); }

void QuitPanel::Ask() {
    if (Shown()) return;
    OpenUI();
    gameObject()->SetActive(true);
    // The card fades in over a darkening board, as the game's other cards do.
    if (m_card) {
        m_card->SetAlpha(0);
        m_card->TweenFade(1, 0.15f).SetLink(gameObject()->Token());
    }
    if (m_backdrop) {
        const common::Color dim = UIManager::Instance() ? UIManager::Instance()->BlackMaskColor : m_backdrop->GetColor();
        m_backdrop->SetColor({dim.r, dim.g, dim.b, 0});
        m_backdrop->TweenColor(dim, 0.3f).SetLink(gameObject()->Token());
    }
}

void QuitPanel::CloseUI() {
    UIBaseElement::CloseUI();
    gameObject()->SetActive(false);
}

void QuitPanel::Quit() {
    common::LogInfo("the player chose to quit");
    gameObject()->GetEngine().Quit();
}

}  // namespace ui
