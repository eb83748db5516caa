// The board's calls into the rest of the game, in one place: sounds, the award
// text over a cleared bubble, UI commands and credits. Views call these
// instead of reaching for the managers themselves.
#pragma once

#include <string>

#include "common/vector.hpp"
#include "ui/ui_command_registry.hpp"

namespace play::Outlets {

void PlaySound(const std::string& name);
// The amount a cleared bubble paid, over its world position: coins in the
// coin colours or dollars in the dollar colours, merged with the labels of
// the same shot it would overlap.
void ShowAward(common::Vec3 worldPosition, double amount, bool dollar);
void CallUICmd(ui::UICommands cmd, const ui::UIArgs& args = {});
ui::UIHandlerId RegisterCMD(ui::UICommands cmd, ui::UIHandler handler);

}  // namespace play::Outlets
