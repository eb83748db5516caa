#include "platform/desktop_push_service.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/paths.hpp"
#include "engine/preferences.hpp"
#include "platform/push_permission_dialog.hpp"

namespace platform {

namespace {
std::shared_ptr<PushService>& Installed() {
    static std::shared_ptr<PushService> service;
    return service;
}
}  // namespace

PushService& PushService::Current() {
    auto& service = Installed();
    if (!service) service = std::make_shared<DesktopPushService>();
    return *service;
}

void PushService::Install(std::shared_ptr<PushService> service) { Installed() = std::move(service); }

DesktopPushService::DesktopPushService(std::string tagsPath)
    : m_tagsPath(tagsPath.empty() ? common::Paths::DataDir() + "/push_tags.json" : std::move(tagsPath)) {}

// Guard and notice in one: true tells the caller to stop. Only the first refused call is logged,
// because m_saidOff is not reset.
bool DesktopPushService::Off(const char* what) {
    if (m_on) return false;
    if (!m_saidOff) common::LogInfo(std::string("push: no push app id is set; the push service is off (") + what + ")");
    m_saidOff = true;
    return true;
}

void DesktopPushService::StartInit(const std::string& appId, OpenedHandler opened) {
    m_appId = appId;
    m_opened = std::move(opened);
    // Must be set before Off is called, which reads it.
    m_on = !appId.empty();
    if (Off("start")) return;
    common::LogInfo("push: service started");
}

void DesktopPushService::Settings(const std::map<std::string, bool>& settings) {
    if (!m_on) return;
    for (const auto& [key, value] : settings) common::LogInfo("push: " + key + " = " + (value ? "true" : "false"));
}

void DesktopPushService::EndInit() {}

void DesktopPushService::SetInFocusDisplaying(PushInFocusDisplay display) {
    if (!m_on) return;
    common::LogInfo(std::string("push: notifications in the foreground show as ") +
                    (display == PushInFocusDisplay::Notification ? "system notifications"
                     : display == PushInFocusDisplay::InAppAlert ? "in-game alerts"
                                                                 : "nothing"));
}

void DesktopPushService::PromptForPushNotificationsWithUserResponse(PermissionHandler handler) {
    if (Off("no permission asked")) return;
    // A stored answer is final: the handler gets it before this call returns and no dialog opens.
    if (engine::Preferences::HasKey(kPermissionKey)) {
        const bool allowed = engine::Preferences::GetInt(kPermissionKey, 0) == 1;
        if (handler) handler(allowed);
        return;
    }
    // Keeps a copy of the handler, which may be empty. The answer is saved before the handler
    // runs, so a handler that asks again finds it stored.
    auto answer = [handler](bool allowed) {
        engine::Preferences::SetInt(kPermissionKey, allowed ? 1 : 0);
        engine::Preferences::Save();
        if (handler) handler(allowed);
    };
    if (!PushPermissionDialog::Open(answer)) common::LogWarning("push: the permission could not be asked");
}

PushService::Tags DesktopPushService::StoredTags() const {
    Tags tags;
    std::ifstream in(m_tagsPath, std::ios::binary);
    if (!in) return tags;
    std::ostringstream ss;
    ss << in.rdbuf();
    common::Json doc;
    if (!common::TryParseJson(ss.str(), doc) || !doc.is_object()) {
        common::LogWarning("push: " + m_tagsPath + " is not a JSON object; starting the tags afresh");
        return tags;
    }
    // Values that are not strings are skipped, so the next SendTags writes the file without them.
    for (const auto& [key, value] : doc.items())
        if (value.is_string()) tags[key] = value.get<std::string>();
    return tags;
}

void DesktopPushService::SendTags(const Tags& tags) {
    if (Off("tags not sent")) return;
    Tags all = StoredTags();
    for (const auto& [key, value] : tags) all[key] = value;
    common::Json doc = common::Json::object();
    for (const auto& [key, value] : all) common::AppendMember(doc, key, value);
    std::string error;
    const std::string text = doc.dump(2, ' ', false, common::Json::error_handler_t::replace) + "\n";
    if (!engine::WriteFileAtomically(m_tagsPath, text, &error)) throw std::runtime_error(error);
    common::LogInfo("push: " + std::to_string(tags.size()) + " tags kept in " + m_tagsPath);
}

}  // namespace platform
