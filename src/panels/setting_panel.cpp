#include "panels/setting_panel.hpp"

#include "engine/engine.hpp"
#include "engine/scene/object_tweens.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "panels/panel_addresses.hpp"
#include "panels/panel_kit.hpp"
#include "support/audio_manager.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

namespace {
constexpr const char* kOwner = "SettingPanel";

// Counts as on when there is no audio manager, so the switch still has a state to show.
bool SoundOn() {
    support::AudioManager* audio = support::AudioManager::Instance();
    return !audio || audio->EffectSwitch();
}
}  // namespace

void SettingPanel::InitElement(engine::GameObject*) {
    engine::GameObject* self = gameObject();
    audioBtn = Bind<engine::Button>(self, "root/panel/onoff", kOwner);
    privacyBtn = Bind<engine::Button>(self, "root/panel/privacyBtn", kOwner);
    termsBtn = Bind<engine::Button>(self, "root/panel/termsBtn", kOwner);
    closeBtn = Bind<engine::Button>(self, "topRoot/backBtn", kOwner);
    handle = BindObject(self, "root/panel/handle", kOwner);
    onpos = BindObject(self, "root/panel/onPos", kOwner);
    offpos = BindObject(self, "root/panel/offPos", kOwner);
    soundIcon = Bind<engine::Image>(self, "root/panel/soundIcon", kOwner);
    OnClick(closeBtn, [this] { CloseUI(); });
    OnClick(audioBtn, [this] { OnAudioClick(); });
    OnClick(termsBtn, [] { engine::OpenUrl(PanelAddresses::termsUrl); });
    OnClick(privacyBtn, [] { engine::OpenUrl(PanelAddresses::privacyUrl); });
    RegisterCMD(ui::UICommands::OpenSettingPanel, [this](const ui::UIArgs& args) { OpenPanel(args); });
    SetMaskControl(true);
    // The switch starts where the stored sound setting is.
    const bool on = SoundOn();
    ShowTrack(on);
    if (handle && (on ? onpos : offpos)) {
        auto p = handle->LocalPosition();
        handle->SetLocalPosition({(on ? onpos : offpos)->LocalPosition().x, p.y, p.z});
    }
    self->SetActive(false);
}

void SettingPanel::OpenPanel(const ui::UIArgs& args) {
    int opener = 0;
    if (args.Is<int>(0) && args.Read(0, opener)) PlaceAboveSibling(opener);
    OpenUI();
    // Needed here because InitElement leaves the object inactive and this class has no OpenUI of
    // its own to activate it.
    gameObject()->SetActive(true);
}

void SettingPanel::CloseUI() {
    ui::UIBaseElement::CloseUI();
    gameObject()->SetActive(false);
}

void SettingPanel::OnAudioClick() {
    if (support::AudioManager* audio = support::AudioManager::Instance()) audio->OpenCloseEffect();
    // Read back after the change instead of kept in a flag, so the picture follows the audio
    // manager; without a manager it stays on.
    const bool on = SoundOn();
    ShowTrack(on);
    engine::GameObject* target = on ? onpos : offpos;
    if (handle && target) engine::TweenLocalMoveX(handle, target->LocalPosition().x, HANDLE_SECONDS);
}

void SettingPanel::ShowTrack(bool soundOn) {
    engine::Image* track = audioBtn ? audioBtn->GetComponent<engine::Image>() : nullptr;
    if (track) track->SetSprite(PanelSprite(soundOn ? "Common/switch_on" : "Common/switch_off"));
    if (soundIcon) soundIcon->SetSprite(PanelSprite(soundOn ? "Common/icon_sound" : "Common/icon_sound_off"));
}

}  // namespace panels
