#include "play/board_outlets.hpp"

#include "support/audio_manager.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui/ui_manager.hpp"

namespace play::Outlets {

void PlaySound(const std::string& name) {
    if (support::AudioManager* audio = support::AudioManager::Instance()) audio->PlayASound(name);
}

void ShowAward(common::Vec3 worldPosition, double amount, bool dollar) {
    ui::UIManager* mgr = ui::UIManager::Instance();
    if (mgr && mgr->worldModul) mgr->worldModul->ShowClearedAward(worldPosition, amount, dollar);
}

void CallUICmd(ui::UICommands cmd, const ui::UIArgs& args) { ui::UIManager::CallUICmd(cmd, args); }

// The returned id is what a caller needs to unregister, as BubbleManager::OnDestroy does.
ui::UIHandlerId RegisterCMD(ui::UICommands cmd, ui::UIHandler handler) {
    return ui::UIManager::RegisterCMD(cmd, std::move(handler));
}

}  // namespace play::Outlets
