#include "panels/fresher_checker.hpp"

#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "panels/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

namespace {
constexpr const char* kOwner = "FresherChecker";
}

void FresherChecker::InitElement(engine::GameObject*) {
    engine::GameObject* self = gameObject();
    closeBtn = Bind<engine::Button>(self, "blackMask", kOwner);
    clickAnywhereText = Bind<engine::Text>(self, "root/clickAnywhere_Text", kOwner);
    SetText(clickAnywhereText, GameText(ui::kTextTapAnywhere));
    SetMaskControl(true);
    OnClick(closeBtn, [this] { CloseUI(); });
    RegisterCMD(ui::UICommands::OpenFresher, [this](const ui::UIArgs&) { OpenFresherUI(); });
    self->SetActive(false);
}

void FresherChecker::OpenFresherUI() {
    // A stored 1 means the welcome was already shown. An unconfirmed install returns before
    // anything is stored, so a later command can still open it.
    if (!InstallConfirmed() || engine::Preferences::GetInt(PREF_KEY, 0) == 1) return;
    OpenUI();
    gameObject()->SetActive(true);
    SetActive(clickAnywhereText, false);
    SetInteractable(closeBtn, false);
    // Saved on opening, not on closing, so quitting the game while the panel is up still counts as
    // shown.
    engine::Preferences::SetInt(PREF_KEY, 1);
    engine::Preferences::Save();
    // The button and its hint come on together, so the text never invites a tap that would do
    // nothing.
    Invoke(HINT_DELAY, [this] {
        SetInteractable(closeBtn, true);
        SetActive(clickAnywhereText, true);
    });
}

void FresherChecker::CloseUI() {
    ui::UIBaseElement::CloseUI();
    gameObject()->SetActive(false);
}

}  // namespace panels
