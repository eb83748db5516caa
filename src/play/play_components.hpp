// Registers the board's components by name for template and scene files.
#pragma once

namespace play {

// Safe to call more than once.
void RegisterPlayComponents();

}  // namespace play
