// The desktop's push service. With no application id it stays off and says
// so once in the log. Otherwise the permission request is a small in-game
// dialog on first start (allow / not now); the answer is stored (the int
// preference "PushPermission": 1 allowed, 0 not now) and later starts answer
// from it without asking. Tags are kept in "push_tags.json" in the data
// folder (every tag sent so far, later values winning) and logged.
#pragma once

#include "platform/push_service.hpp"

namespace platform {

class DesktopPushService : public PushService {
public:
    static constexpr const char* kPermissionKey = "PushPermission";

    // "" picks <data dir>/push_tags.json.
    explicit DesktopPushService(std::string tagsPath = "");

    void StartInit(const std::string& appId, OpenedHandler opened) override;
    void Settings(const std::map<std::string, bool>& settings) override;
    void EndInit() override;
    void SetInFocusDisplaying(PushInFocusDisplay display) override;
    void PromptForPushNotificationsWithUserResponse(PermissionHandler handler) override;
    void SendTags(const Tags& tags) override;

    bool On() const { return m_on; }
    const std::string& TagsPath() const { return m_tagsPath; }
    // Every tag kept so far.
    Tags StoredTags() const;

private:
    bool Off(const char* what);

    std::string m_tagsPath;
    std::string m_appId;
    OpenedHandler m_opened;
    bool m_on = false;
    bool m_saidOff = false;
};

}  // namespace platform
