// The push SDK as the game uses it: start it with the application id, ask
// the player for permission, send user tags. The desktop's own service
// (DesktopPushService) stands in for a phone's push SDK; a phone build
// installs its own with PushService::Install.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

struct PushNotificationOpened {
    std::string notificationId;
    std::string payload;
};

enum class PushInFocusDisplay { None, InAppAlert, Notification };

class PushService {
public:
    using OpenedHandler = std::function<void(const PushNotificationOpened&)>;
    using PermissionHandler = std::function<void(bool accepted)>;
    using Tags = std::map<std::string, std::string>;

    virtual ~PushService() = default;

    // The initialisation: app id, opened handler and settings such as
    // "kOSSettingsAutoPrompt" = false, then EndInit.
    virtual void StartInit(const std::string& appId, OpenedHandler opened) = 0;
    virtual void Settings(const std::map<std::string, bool>& settings) = 0;
    virtual void EndInit() = 0;
    virtual void SetInFocusDisplaying(PushInFocusDisplay display) = 0;
    virtual void PromptForPushNotificationsWithUserResponse(PermissionHandler handler) = 0;
    // Throws std::runtime_error when the tags cannot be sent.
    virtual void SendTags(const Tags& tags) = 0;

    // The service in use (the desktop's unless one was installed).
    static PushService& Current();
    static void Install(std::shared_ptr<PushService> service);
};

}  // namespace platform
