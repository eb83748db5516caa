// Starts the game once the command line and settings are known.
#pragma once

#include "app/command_line.hpp"
#include "app/settings.hpp"

namespace app {

// Runs the frame loop until the window closes (or, headless, for the asked
// number of frames). Returns the process exit status.
int Run(const CommandLine& commandLine, const Settings& settings);

}  // namespace app
