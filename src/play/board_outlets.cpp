#include "play/board_outlets.hpp"

#include "common/log.hpp"

namespace play::Outlets {

void PlaySound(const std::string&) {}

void ShowAward(common::Vec3, const std::string&, bool) {}

void CallUICmd(ui::UICommands cmd, const ui::UIArgs& args) { ui::UICommandRegistry::Call(cmd, args); }

ui::UIHandlerId RegisterCMD(ui::UICommands cmd, ui::UIHandler handler) {
    return ui::UICommandRegistry::Register(cmd, std::move(handler));
}

}  // namespace play::Outlets
