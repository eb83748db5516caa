// Links the game's start into every binary that links the game library: the
// run loop only knows engine::GameStart, and a static library alone would
// drop a registration that nothing refers to.
#include "platform/game_components.hpp"

namespace {
const bool kInstalled = [] {
    platform::InstallGameStart();
    return true;
}();
}  // namespace
