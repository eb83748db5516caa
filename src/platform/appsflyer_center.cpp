#include "platform/appsflyer_center.hpp"

#include "common/log.hpp"
#include "engine/routine/routine.hpp"
#include "net/i_qz_util.hpp"
#include "net/inner_message_center.hpp"
#include "ui/ui_manager.hpp"

namespace platform {

namespace {

std::function<net::InnerMessageCenter*()>& MessageCenterSource() {
    static std::function<net::InnerMessageCenter*()> source;
    return source;
}

}  // namespace

void AppsflyerCenter::SetMessageCenterSource(std::function<net::InnerMessageCenter*()> source) {
    MessageCenterSource() = std::move(source);
}

void AppsflyerCenter::Init(net::IQzUtil* util) {
    _util = util;
    if (!util) {
        common::LogWarning("AppsflyerCenter: no request channel; the attribution stays organic");
        return;
    }
    // The handler holds a raw this, so it also carries the component's lifetime token and does
    // nothing once that has expired.
    const engine::LifetimeToken alive = Token();
    m_handle = util->OnAppsFlyerConversitionResult().Subscribe(
        [this, alive](AppsFlyerResult result, const std::string& source) {
            if (!alive.expired()) OnAppsFlyerConversitionResult(result, source);
        });
}

void AppsflyerCenter::OnDestroy() {
    if (_util && m_handle) _util->OnAppsFlyerConversitionResult().Unsubscribe(m_handle);
    m_handle = 0;
}

// The library's answer is kept (the first one counts) so that the
// reconciliation after login can compare it with the backend's view.
void AppsflyerCenter::OnAppsFlyerConversitionResult(AppsFlyerResult result, const std::string& media_source) {
    if (_isAcceptedAppsflyerResult) return;
    _appsflyerResult = result;
    _media_source = media_source;
    _isAcceptedAppsflyerResult = true;
    OrganicIE();
}

void AppsflyerCenter::CheckServerAppsflyerResult(const std::string& is_organic) {
    server_is_organic = is_organic;
    _isLoginComplete = true;
    OrganicIE();
}

void AppsflyerCenter::OrganicIE() {
    // Runs once, when both the login reply and the library's answer are in.
    if (m_reconciled || !_isLoginComplete || !_isAcceptedAppsflyerResult) return;
    // Set before any branch runs, so a second login reply stops at the check above and cannot
    // report the install twice.
    m_reconciled = true;
    common::LogInfo("上报服务器");
    const bool paid = _appsflyerResult == AppsFlyerResult::noOrganic;
    // The flag reads "-1" for unknown, "0" for paid and "1" for organic, and Upload sends the same
    // digits. A paid answer against "-1" or "1" sends "0"; an organic answer against "-1" sends
    // "1". Any other text matches no branch and sends nothing.
    if (server_is_organic == "-1") {
        common::LogInfo("服务器未知类型，需上报服务器");
        common::LogInfo(paid ? "appsflyer已经是非自然量了，需上报服务器" : "appsflyer已经是自然量了，需上报服务器");
        Upload(paid ? "0" : "1");
    } else if (server_is_organic == "0") {
        common::LogInfo("服务器已经是非自然量了，不需上报服务器");
        appsflyerResult = AppsFlyerResult::noOrganic;
        ui::UIManager::CallUICmd(ui::UICommands::UpdateNoOrgincResult);
    } else if (server_is_organic == "1") {
        common::LogInfo("服务器已经是自然量了");
        if (paid) {
            common::LogInfo("appsflyer已经是非自然量了，需上报服务器");
            Upload("0");
        } else {
            common::LogInfo("appsflyer已经是自然量了，不需上报服务器");
        }
    }
}

void AppsflyerCenter::Upload(const std::string& result) {
    net::InnerMessageCenter* center = m_center;
    if (!center && MessageCenterSource()) center = MessageCenterSource()();
    if (!center) {
        common::LogWarning("AppsflyerCenter: no message centre; the attribution is not reported");
        return;
    }
    center->UploadNoOrganic(result, _media_source);
}

}  // namespace platform
