// Puts the desktop's stand-ins behind the platform seams: the native library
// behind NativeBridge, the push service behind PushService, with the
// deployment settings they need. A phone build would install its own.
#pragma once

#include <memory>
#include <string>

#include "platform/desktop_settings.hpp"

namespace platform {

class DesktopNativeLibrary;

struct DesktopPlatformSettings {
    DesktopLibrarySettings library;
    std::string bridgeClassName = "com.vexel.bubbles.Bridge";
    std::string pushAppId;
};

// Installs the stand-ins; call once before the engine starts the game.
void InstallDesktopPlatform(const DesktopPlatformSettings& settings);
// Lets the library begin what it does on its own (advertising id,
// attribution); call once the engine runs.
void StartDesktopPlatform();
// The installed desktop library, if any.
std::shared_ptr<DesktopNativeLibrary> DesktopLibrary();

}  // namespace platform
