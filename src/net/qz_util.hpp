// QzUtil: the request channel to the game backend, a component on the native
// library's scene object (found by that object's name, used through IQzUtil).
//
// A request is signed (SHA-1 over authorization + joined arguments + the
// URL-signing key), sent with its "Authorization" header, retried 3 s apart
// in game time while its resend count allows when it is not delivered, and
// its reply envelope parsed; the outcome goes to OnReceiveSuccessTask or
// OnReceiveFailureTask. A refusal (envelope code other than 0) is never
// retried. A reply that is empty or not an envelope counts as undelivered.
//
// GET requests fill the caller's record; POST requests hand the handlers a
// new record of the same kind. Undelivered: code -1, message ui::kTextRequestFailed.
//
// Logs carry addresses, arguments, signatures and bodies, never the
// authorization value (a reply's "authorization" shows as "(hidden)") or the
// signing key.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/component.hpp"
#include "engine/services/http_client.hpp"
#include "net/i_qz_util.hpp"
#include "net/native_services.hpp"

namespace net {

class QzUtil : public engine::Component, public IQzUtil {
public:
    static constexpr const char* PREF_AUTHORIZATION_KEY = "Vexel_AUTHORIZATION";
    static constexpr int kResendDelaySeconds = 3;

    // Deployment settings, set once at start-up before the first request:
    // the base address (scheme and host, no trailing slash) and the signing key.
    static void Configure(std::string mainUrl, std::string urlSignAuthStr);
    // The native library's services (the bridge installs its own; null: the
    // desktop defaults).
    static void SetNativeServices(std::shared_ptr<NativeServices> services);
    static NativeServices& Native();
    // The general backend's A/B upload, for kind uploadBackStageABTestTag.
    using AbTestSender = std::function<void(const common::RequestArgs&)>;
    static void SetAbTestSender(AbTestSender sender);

    // IQzUtil
    RequestEvent& OnReceiveSuccessTask() override { return m_success; }
    RequestEvent& OnReceiveFailureTask() override { return m_failure; }
    RewardVideoEvent& OnPlayRewardVideoResult() override { return m_rewardVideo; }
    AppsFlyerEvent& OnAppsFlyerConversitionResult() override { return m_appsFlyer; }
    void InitMopubSDK(const std::string& rewardVideoID, const std::string& interVideoID) override;
    bool PlayRewardVideoAds(ADType adType, bool isBidding) override;
    bool PlayInterstitialAd() override;
    void SendRequestMessage(std::shared_ptr<QzRequestMsg> requestMsg, common::RequestArgs& args,
                            RequestHandler callback = {}, bool customSignature = false) override;
    void SetAuthorization(const std::string& authStr) override;
    std::string GetAuthorization() override;
    void TrackEvent(const std::string& eventName) override;
    void OnRewardVideoPlayResultEvent(ADType adsType, bool result) override;
    void OnAppsFlyerResultEvent(int tag, bool organic, const std::string& media_source) override;
    void SetAdsManagerVideoID(const std::string& rewardVideoID, const std::string& interVideoID) override;
    std::string GetTimeStamp() override;
    std::int64_t GetTimeStampOnLong() override;
    std::string GetUUID() override;
    std::string GetAppsFlyerId() override;
    std::string GetPackageName() override;
    std::string GetDeviceInfo() override;
    std::string GetLanguage() override;
    std::string GetTimezone() override;
    std::string GetAppsflyerID() override;
    std::string GetCommunicateVersionCode() override { return "3"; }
    std::string GetUserID() override;
    std::string GetURLSignAuthStr() override;
    std::string GetMainUrl() override;
    std::string GetAPI(RequestUrl url) override;
    std::string GetSystemVersion() override;
    bool IsBangsScreen() override;

    // The two exchanges (SendRequestMessage picks one by kind).
    void GetRequest(std::shared_ptr<QzRequestMsg> requestMsg, const std::string& url,
                    std::shared_ptr<const common::RequestArgs> args, const std::string& authorization,
                    RequestHandler callback);
    void PostRequest(std::shared_ptr<QzRequestMsg> requestMsg, const std::string& url,
                     std::shared_ptr<const common::RequestArgs> args, const std::string& authorization);

    // Local time's seconds since 1970 as if it were UTC (so it includes the
    // device's offset), rounded half to even; exposed for tests.
    static std::string TimeStampFor(std::int64_t utcSeconds, std::int64_t utcOffsetSeconds);

private:
    void Undelivered(QzRequestMsg& reply);
    void Resend(std::function<void()> again);

    RequestEvent m_success;
    RequestEvent m_failure;
    RewardVideoEvent m_rewardVideo;
    AppsFlyerEvent m_appsFlyer;
};

}  // namespace net
