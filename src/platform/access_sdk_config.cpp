/*
 * Starts the push service from Awake and passes user tags on to it. Init follows the service's
 * order: StartInit with the id and the opened handler, Settings, EndInit, then the display mode
 * and the permission prompt. The player's answer and opened notifications are just logged, and
 * Onesignal_SendTags uses no state of the component.
 */
#include "platform/access_sdk_config.hpp"

#include <exception>

#include "common/log.hpp"

namespace platform {

// The id is empty until it is set. Each component copies it into OneSignalAPPID when constructed,
// so a later change does not reach existing components.
std::string& AccessSdkConfig::DefaultAppId() {
    static std::string id;
    return id;
}

void AccessSdkConfig::Awake() {
    s_instance = this;
    common::LogInfo("-------------初始化SDK------------");
    Init();
}

void AccessSdkConfig::OnDestroy() {
    // A newer component may have taken over s_instance in its Awake; destroying the older one must
    // not clear that pointer.
    if (s_instance == this) s_instance = nullptr;
}

void AccessSdkConfig::Init() {
    common::LogInfo("---初始化onesingal");
    PushService& push = PushService::Current();
    push.StartInit(OneSignalAPPID, &AccessSdkConfig::HandleNotificationOpened);
    push.Settings({{"kOSSettingsAutoPrompt", false}, {"kOSSettingsInAppLaunchURL", false}});
    push.EndInit();
    push.SetInFocusDisplaying(PushInFocusDisplay::Notification);
    // The answer may come after this component is destroyed. The lambda holds a raw this, so it
    // checks the token first and, once that has expired, logs the answer without touching any
    // member.
    const engine::LifetimeToken alive = Token();
    push.PromptForPushNotificationsWithUserResponse([this, alive](bool accepted) {
        if (alive.expired()) {
            common::LogInfo(std::string("OneSignal_promptForPushNotificationsResponse: ") + (accepted ? "True" : "False"));
            return;
        }
        OneSignal_promptForPushNotificationsResponse(accepted);
    });
}

void AccessSdkConfig::OneSignal_promptForPushNotificationsResponse(bool accepted) {
    common::LogInfo(std::string("OneSignal_promptForPushNotificationsResponse: ") + (accepted ? "True" : "False"));
}

void AccessSdkConfig::HandleNotificationOpened(const PushNotificationOpened&) {
    common::LogInfo("Onesignal:OSNotificationOpenedResult");
}

void AccessSdkConfig::Onesignal_SendTags(const common::Json& tags) {
    // Null, arrays and plain values stop here, while an empty object passes and is sent as an
    // empty set.
    if (!tags.is_object()) {
        common::LogWarning("Onesignal tags are not an object; nothing sent");
        return;
    }
    PushService::Tags texts;
    common::Json shown = common::Json::object();
    for (const auto& [key, value] : tags.items()) {
        texts[key] = common::TextForm(value);
        shown[key] = texts[key];
    }
    // The replace handler keeps invalid UTF-8 in a tag from making dump throw, which matters
    // because this line is outside the try block.
    common::LogInfo("Send Onesignal tags => " + shown.dump(-1, ' ', false, common::Json::error_handler_t::replace));
    try {
        PushService::Current().SendTags(texts);
    } catch (const std::exception& e) {
        common::LogError(std::string("Onesignal tags not sent: ") + e.what());
    }
}

}  // namespace platform
