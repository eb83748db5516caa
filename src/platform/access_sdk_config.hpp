// AccessSdkConfig: starts the push service when the game scene is created,
// asks the player for notification permission and forwards the user tags
// the game backend sends with its replies. The push application id is a
// deployment setting ("push_app_id"); without one the service stays off.
#pragma once

#include <string>

#include "common/json.hpp"
#include "engine/scene/component.hpp"
#include "platform/push_service.hpp"

namespace platform {

class AccessSdkConfig : public engine::Component {
public:
    static AccessSdkConfig* Instance() { return s_instance; }
    // The application id new components start with (the setting).
    static void SetDefaultAppId(std::string appId) { DefaultAppId() = std::move(appId); }
    static std::string& DefaultAppId();

    std::string OneSignalAPPID = DefaultAppId();

    void Awake() override;
    void OnDestroy() override;

    void Init();
    void OneSignal_promptForPushNotificationsResponse(bool accepted);
    static void HandleNotificationOpened(const PushNotificationOpened& result);
    // A reply's "tag" object: every value as its text form (null: "").
    void Onesignal_SendTags(const common::Json& tags);

private:
    static inline AccessSdkConfig* s_instance = nullptr;
};

}  // namespace platform
