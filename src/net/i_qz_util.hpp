// IQzUtil: the request channel to the game backend together with the native
// library's advert, tracking and device services, as the game sees them. The
// game manager finds the component on the native library's object and uses
// it only through this interface. Operations are listed in slot order.
//
// Events run on the main thread. Request outcomes reach the two process-wide
// handlers OnReceiveSuccessTask and OnReceiveFailureTask.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/event.hpp"
#include "common/request_signature.hpp"
#include "net/qz_request_msg.hpp"
#include "platform/ad_type.hpp"

namespace net {

using platform::ADType;
using platform::AppsFlyerResult;

using RequestHandler = std::function<void(const QzRequestMsg&)>;
using RequestEvent = common::Event<const QzRequestMsg&>;
using RewardVideoEvent = common::Event<ADType, bool>;
using AppsFlyerEvent = common::Event<AppsFlyerResult, const std::string&>;

class IQzUtil {
public:
    virtual ~IQzUtil() = default;

    // 1-4: subscribe with Subscribe(...), unsubscribe with its handle.
    virtual RequestEvent& OnReceiveSuccessTask() = 0;
    virtual RequestEvent& OnReceiveFailureTask() = 0;
    virtual RewardVideoEvent& OnPlayRewardVideoResult() = 0;
    virtual AppsFlyerEvent& OnAppsFlyerConversitionResult() = 0;

    // 5-7: adverts.
    virtual void InitMopubSDK(const std::string& rewardVideoID, const std::string& interVideoID) = 0;
    virtual bool PlayRewardVideoAds(ADType adType, bool isBidding) = 0;
    virtual bool PlayInterstitialAd() = 0;

    // 8: sends the request its kind names. `args` is extended in place with
    // "signature"; `callback` serves GET kinds only; `customSignature` has no
    // effect (a preset "signature" is always kept).
    virtual void SendRequestMessage(std::shared_ptr<QzRequestMsg> requestMsg, common::RequestArgs& args,
                                    RequestHandler callback = {}, bool customSignature = false) = 0;
    // 9-10: the stored authorization value.
    virtual void SetAuthorization(const std::string& authStr) = 0;
    virtual std::string GetAuthorization() = 0;

    // 11-14: tracking and the advert and attribution results.
    virtual void TrackEvent(const std::string& eventName) = 0;
    virtual void OnRewardVideoPlayResultEvent(ADType adsType, bool result) = 0;
    virtual void OnAppsFlyerResultEvent(int tag, bool organic, const std::string& media_source) = 0;
    virtual void SetAdsManagerVideoID(const std::string& rewardVideoID, const std::string& interVideoID) = 0;

    // 15-16: the device clock ("timestamp" arguments; the ball-energy timer).
    virtual std::string GetTimeStamp() = 0;
    virtual std::int64_t GetTimeStampOnLong() = 0;

    // 17-23: device questions answered by the native library.
    virtual std::string GetUUID() = 0;
    virtual std::string GetAppsFlyerId() = 0;
    virtual std::string GetPackageName() = 0;
    virtual std::string GetDeviceInfo() = 0;
    virtual std::string GetLanguage() = 0;
    virtual std::string GetTimezone() = 0;
    virtual std::string GetAppsflyerID() = 0;

    // 24-28: the channel's own settings.
    virtual std::string GetCommunicateVersionCode() = 0;
    virtual std::string GetUserID() = 0;
    virtual std::string GetURLSignAuthStr() = 0;
    virtual std::string GetMainUrl() = 0;
    virtual std::string GetAPI(RequestUrl url) = 0;

    // 29-30: more device questions.
    virtual std::string GetSystemVersion() = 0;
    virtual bool IsBangsScreen() = 0;
};

}  // namespace net
