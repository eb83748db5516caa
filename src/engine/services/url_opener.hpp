// Opening an address in the desktop's browser or mail program. Only http://,
// https:// and mailto: addresses are accepted, and the address goes to
// `xdg-open` as one argument of an argument vector (fork/execvp, never a
// shell), so no address can run a command. The call does not wait for the
// browser; the helper process is reaped so no zombie is left behind.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// True for an http, https or mailto address with something after the scheme
// and no spaces or control characters.
bool IsOpenableUrl(std::string_view url);

// Starts the opener; false (and a logged warning) for a refused address or
// when the opener could not be started.
bool OpenUrl(std::string_view url);

// Test seam: the launcher receives the argument vector ({"xdg-open", url}) in
// place of starting a process, and its result is returned by OpenUrl. An empty
// function restores the real launcher.
using UrlLauncher = std::function<bool(const std::vector<std::string>& argv)>;
void SetUrlLauncher(UrlLauncher launcher);

}  // namespace engine
