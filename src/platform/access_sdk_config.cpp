#include "platform/access_sdk_config.hpp"

#include <exception>

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/log_excerpt.hpp"

namespace platform {
namespace {

// A player carries a handful of tags; a push service keeps at most a few
// hundred. A reply naming more is cut here rather than kept and logged whole.
constexpr std::size_t kMaxPushTags = 200;

}  // namespace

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
    if (!tags.is_object()) {
        common::LogWarning("Onesignal tags are not an object; nothing sent");
        return;
    }
    PushService::Tags texts;
    common::Json shown = common::Json::object();
    for (const auto& [key, value] : tags.items()) {
        if (texts.size() == kMaxPushTags) {
            common::LogWarning("Onesignal tags: only the first " + std::to_string(kMaxPushTags) + " of " +
                               std::to_string(tags.size()) + " are kept");
            break;
        }
        const std::string text = common::TextForm(value);
        texts[key] = text;
        common::AppendMember(shown, key, text);
    }
    common::LogInfo("Send Onesignal tags => " +
                    common::LogExcerpt(shown.dump(-1, ' ', false, common::Json::error_handler_t::replace)));
    try {
        PushService::Current().SendTags(texts);
    } catch (const std::exception& e) {
        common::LogError(std::string("Onesignal tags not sent: ") + e.what());
    }
}

}  // namespace platform
