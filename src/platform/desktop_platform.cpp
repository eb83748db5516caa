/*
 * Creates the desktop library, hands it to NativeBridge and keeps a shared pointer so that it can
 * be started and looked up later. InstallDesktopPlatform must run before StartDesktopPlatform,
 * which does nothing while no library is installed.
 */
#include "platform/desktop_platform.hpp"

#include "common/log.hpp"
#include "common/number_format.hpp"
#include "platform/access_sdk_config.hpp"
#include "platform/desktop_native_library.hpp"
#include "platform/desktop_push_service.hpp"
#include "platform/native_bridge.hpp"

namespace platform {
namespace {
// The static is built on first use, so it does not depend on the order in which other files
// initialise theirs. It holds null until the install.
std::shared_ptr<DesktopNativeLibrary>& Installed() {
    static std::shared_ptr<DesktopNativeLibrary> library;
    return library;
}
}  // namespace

void InstallDesktopPlatform(const DesktopPlatformSettings& settings) {
    Installed() = std::make_shared<DesktopNativeLibrary>(settings.library);
    NativeBridge::SetBridgeClassName(settings.bridgeClassName);
    NativeBridge::Install(Installed());
    PushService::Install(std::make_shared<DesktopPushService>());
    AccessSdkConfig::SetDefaultAppId(settings.pushAppId);
    common::LogInfo(std::string("native library: the desktop stand-in (ads ") + AdsModeName(settings.library.ads) +
                    ", " + common::FloatText(settings.library.advertSeconds) + " s adverts)");
}

void StartDesktopPlatform() {
    if (auto& library = Installed()) library->Start();
}

std::shared_ptr<DesktopNativeLibrary> DesktopLibrary() { return Installed(); }

}  // namespace platform
