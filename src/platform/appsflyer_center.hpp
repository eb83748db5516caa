// AppsflyerCenter: whether the install counts as organic or paid. It keeps
// the attribution library's answer and the backend's view from the login
// reply, and once it has both it reconciles them (OrganicIE): an install the
// backend does not know yet, or counts as organic while the library says it
// was paid for, is reported to the backend, whose answer then sets
// appsflyerResult.
#pragma once

#include <functional>
#include <string>

#include "common/event.hpp"
#include "engine/scene/component.hpp"
#include "platform/ad_type.hpp"

namespace net {
class IQzUtil;
class InnerMessageCenter;
}  // namespace net

namespace platform {

class AppsflyerCenter : public engine::Component {
public:
    AppsFlyerResult appsflyerResult = AppsFlyerResult::organic;

    void Init(net::IQzUtil* util);
    void OnDestroy() override;

    void OnAppsFlyerConversitionResult(AppsFlyerResult result, const std::string& media_source);
    void CheckServerAppsflyerResult(const std::string& is_organic);
    bool CheckIOSAppsflyerResult() const { return true; }
    static bool IsIOSAndNoEditor() { return false; }

    // Where the upload goes (the game manager's centre unless set; tests).
    void SetMessageCenter(net::InnerMessageCenter* center) { m_center = center; }
    // Where an upload finds the game's centre when none was set: the game
    // manager installs it, being the one that owns the centre.
    static void SetMessageCenterSource(std::function<net::InnerMessageCenter*()> source);
    bool Reconciled() const { return m_reconciled; }

private:
    void OrganicIE();
    void Upload(const std::string& result);

    AppsFlyerResult _appsflyerResult = AppsFlyerResult::organic;
    std::string _media_source;
    bool _isLoginComplete = false;
    std::string server_is_organic = "-1";
    bool _isAcceptedAppsflyerResult = false;
    net::IQzUtil* _util = nullptr;
    net::InnerMessageCenter* m_center = nullptr;
    common::EventHandle m_handle = 0;
    bool m_reconciled = false;
};

}  // namespace platform
