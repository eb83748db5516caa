// The game's start: component names for template and scene files, and the
// "game" start that the run loop calls when no --scene is given (the first
// scene "Boot", whose application component loads "BubbleGame").
#pragma once

namespace app {

inline constexpr const char* FIRST_SCENE = "Boot";

// Registers every game component by name; safe to call more than once.
void RegisterGameComponents();
// Registers the components and the "game" start with the engine.
void InstallGameStart();

}  // namespace app
