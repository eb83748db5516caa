// Registers the game panels' scene components under their type names (the
// names the panel templates use).
#pragma once

namespace panels {

void RegisterPanelComponents();

}  // namespace panels
