#include "panels/update_panel.hpp"

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "panels/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

namespace {
constexpr const char* kOwner = "UpdatePanel";

bool ReadsTrue(const std::string& text) {
    std::string lower;
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values, which bytes above 127 can be.
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "True" and "1" count as true; "", "yes" or "true" with a space beside it count as false,
    // which gives the optional layout.
    return lower == "true" || lower == "1";
}
}  // namespace

void UpdatePanel::InitElement(engine::GameObject*) {
    engine::GameObject* self = gameObject();
    CancleGrayBtn = Bind<engine::Button>(self, "root/panel/CancleGrayBtn", kOwner);
    CancleRedBtn = Bind<engine::Button>(self, "root/panel/CancleRedBtn", kOwner);
    UpdateRedBtn = Bind<engine::Button>(self, "root/panel/UpdateBtn", kOwner);
    UpdateRedBtn2 = Bind<engine::Button>(self, "root/panel/UpdateBtn2", kOwner);
    TitleText = Bind<engine::Text>(self, "root/panel/title_text", kOwner);
    TipsText = Bind<engine::Text>(self, "root/panel/update_tips", kOwner);
    // The grey "Later" of a forced update answers with its sound and nothing else.
    OnClick(CancleGrayBtn, nullptr);
    OnClick(CancleRedBtn, [this] { Skip(); });
    OnClick(UpdateRedBtn, [this] { OpenStore(); });
    OnClick(UpdateRedBtn2, [this] { OpenStore(); });
    SetActive(CancleRedBtn, false);
    SetActive(UpdateRedBtn2, false);
    RegisterCMD(ui::UICommands::UpdateVersion, [this](const ui::UIArgs& args) { UpdateVersion(args); });
    self->SetActive(false);
}

void UpdatePanel::UpdateVersion(const ui::UIArgs& args) {
    // The order of the arguments is fixed: the forced flag as text, then the address, then the
    // version.
    SetUpdateInfo(ReadsTrue(ArgText(args, 0)), ArgText(args, 1), ArgText(args, 2));
}

void UpdatePanel::SetUpdateInfo(bool forced, const std::string& url, const std::string& version) {
    gameObject()->SetActive(true);
    // A forced update says the game cannot go on without it; the optional
    // offer's friendly wording would read as if "Later" were a choice.
    SetText(TitleText, GameText(forced ? ui::kTextUpdateRequiredTitle : ui::kTextNewVersionTitle));
    SetText(TipsText, GameText(forced ? ui::kTextUpdateRequiredBody : ui::kTextNewVersionBody));
    SetActive(UpdateRedBtn2, forced);
    SetActive(UpdateRedBtn, !forced);
    SetActive(CancleRedBtn, !forced);
    updateUrl = url;
    localVersion = version;
}

void UpdatePanel::Skip() {
    gameObject()->SetActive(false);
    // The version is saved before the ignore action runs, so it is already stored whatever that
    // action starts.
    engine::Preferences::SetString(PREF_KEY, localVersion);
    engine::Preferences::Save();
    if (IngroeUpdateEvent) IngroeUpdateEvent();
}

void UpdatePanel::OpenStore() {
    engine::Preferences::SetString(PREF_KEY, localVersion);
    engine::Preferences::Save();
    if (!engine::OpenUrl(updateUrl)) common::LogWarning("UpdatePanel: the store address could not be opened: " + updateUrl);
}

}  // namespace panels
