#include "platform/native_call_back.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "common/json.hpp"
#include "common/log.hpp"
#include "engine/engine.hpp"
#include "net/general_stage.hpp"
#include "net/i_qz_util.hpp"
#include "net/qz_request_msg.hpp"
#include "net/qz_util.hpp"
#include "platform/application_scene.hpp"
#include "platform/qz_utils.hpp"

namespace platform {
namespace {

// Tells which event a handle in m_handles came from, because a handle can only be given back to
// its own event.
enum Subscription { kStart, kClose, kAppFlyer, kLoadFailed, kPlayFailed };

// A missing key reads as "", so callers treat absent and empty alike.
std::string Text(const common::Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? std::string() : common::TextForm(*it);
}

}  // namespace

// Takes the part between the first underscore and the next one, or the end: "playRewardVideo_3"
// and "playRewardVideo_3_x" both give 3. This is the reverse of QzUtils::RewardVideoLockKey, so
// the two must change together.
ADType NativeCallBack::AdsTypeFromLockKey(const std::string& key) {
    const auto underscore = key.find('_');
    if (underscore == std::string::npos) return ADType::none;
    std::string part = key.substr(underscore + 1);
    part = part.substr(0, part.find('_'));
    int value = 0;
    const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The part must be a number to its last character; "playRewardVideo_3a" is logged and taken as
    // none.
    if (part.empty() || ec != std::errc() || ptr != part.data() + part.size()) {
        common::LogWarning("advert lock key \"" + key + "\" names no advert type; taken as none");
        return ADType::none;
    }
    return static_cast<ADType>(value);
}

void NativeCallBack::Awake() {
    s_singleton = this;
    const engine::LifetimeToken alive = Token();
    // Wraps a handler so that it does nothing once this component's lifetime token has expired.
    // The events are static and can outlive the component, whose pointer the handlers capture.
    const auto guard = [alive](auto f) {
        return [alive, f](auto&&... args) {
            if (!alive.expired()) f(args...);
        };
    };
    m_handles.emplace_back(kStart, QzUtils::OnGetFreeRewardVideoStart.Subscribe(guard(
                                       [this](const std::string& v, const std::string& k, int t) { OnRewardAdsStart(v, k, t); })));
    m_handles.emplace_back(kClose, QzUtils::OnGetFreeRewardVideoClose.Subscribe(guard(
                                       [this](const std::string& v, const std::string& k, int t) { OnRewardAdsClose(v, k, t); })));
    m_handles.emplace_back(kAppFlyer, QzUtils::OnAppFlyerConversionData.Subscribe(
                                          guard([this](const std::string& v, int t) { OnAppFlyerConversionData(v, t); })));
    m_handles.emplace_back(kLoadFailed, QzUtils::OnMoPubRewardLoadFailedCallBack.Subscribe(guard(
                                            [this](const std::string& v, int t) { OnMoPubRewardLoadFailedCallBack(v, t); })));
    m_handles.emplace_back(kPlayFailed, QzUtils::OnMoPubRewardPlayFailedCallBack.Subscribe(guard(
                                            [this](const std::string& v, int t) { OnMoPubRewardPlayFailedCallBack(v, t); })));

    // The library's object must already exist here with its QzUtil on it, as the lookup is not
    // repeated later.
    engine::GameObject* library = gameObject()->GetEngine().Find(QzApplication::LibraryObjectName());
    util = library ? library->GetComponent<net::QzUtil>() : nullptr;
    if (!util) {
        common::LogInfo("NativeCallBack: no request channel on \"" + QzApplication::LibraryObjectName() +
                        "\"; advert results and reports go nowhere");
        // Leaves before the login as well. The subscriptions made above stay, which is why the
        // handlers test util for null.
        return;
    }
    if (net::GeneralStage::Insantance) net::GeneralStage::Insantance->StartLogin();
    else common::LogWarning("NativeCallBack: no general backend stage; no device login");
}

void NativeCallBack::OnDestroy() {
    for (const auto& [which, handle] : m_handles) {
        switch (which) {
            case kStart: QzUtils::OnGetFreeRewardVideoStart.Unsubscribe(handle); break;
            case kClose: QzUtils::OnGetFreeRewardVideoClose.Unsubscribe(handle); break;
            case kAppFlyer: QzUtils::OnAppFlyerConversionData.Unsubscribe(handle); break;
            case kLoadFailed: QzUtils::OnMoPubRewardLoadFailedCallBack.Unsubscribe(handle); break;
            case kPlayFailed: QzUtils::OnMoPubRewardPlayFailedCallBack.Unsubscribe(handle); break;
        }
    }
    m_handles.clear();
    // A newer instance may have taken the place in its Awake; it must not be cleared by the older
    // one's end.
    if (s_singleton == this) s_singleton = nullptr;
}

void NativeCallBack::OnRewardAdsStart(const std::string& value, const std::string&, int tag) {
    common::LogInfo("-------------收到视频开始播放------------" + value + " " + std::to_string(tag));
}

void NativeCallBack::OnRewardAdsClose(const std::string& value, const std::string& getFreeLockKey, int tag) {
    common::LogInfo("-------------收到视频播放完了回调------------" + value + " " + std::to_string(tag));
    common::LogInfo("getFreeLockKey:" + getFreeLockKey);
    const ADType adsType = AdsTypeFromLockKey(getFreeLockKey);
    bool result = false;
    // The lock was closed when the video started and is opened by a payout, so a video closed
    // early arrives here still locked: nothing is reported and the result is false.
    if (QzUtils::IsGetFreeUnlocked(getFreeLockKey)) {
        BackStageAsync(value, getFreeLockKey, tag, adsType);
        result = true;
    }
    // The game is told in both cases. The result follows the lock alone, so a paid-out video
    // counts even if its revenue data could not be read below.
    if (util) util->OnRewardVideoPlayResultEvent(adsType, result);
}

void NativeCallBack::BackStageAsync(const std::string& value, const std::string&, int tag, ADType adsType) {
    const int type = static_cast<int>(adsType);
    if (tag != kTagMoPub) {
        net::GeneralStage::AdWorth("nomo_network", "nomo", type, 0);
        UploadWatchAdInfo("nomo_network", "nomo", adsType);
        return;
    }
    if (value.empty()) return;
    common::Json data;
    std::string why;
    if (!common::TryParseJson(value, data, &why) || !data.is_object()) {
        common::LogError("-----------mopub 奖励数据 转化失败----------" + (why.empty() ? "not an object" : why));
        return;
    }
    common::LogInfo("----mompu ImpressionData----" + data.dump(-1, ' ', false, common::Json::error_handler_t::replace));
    const std::string networkId = Text(data, "network_placement_id");
    const std::string networkName = Text(data, "network_name");
    double revenue = 0;
    if (const std::string text = Text(data, "publisher_revenue"); !text.empty()) {
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), revenue);
        if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(revenue)) {
            common::LogError("-----------mopub 奖励数据 转化失败----------publisher_revenue \"" + text + "\"");
            return;
        }
    }
    if (networkId.empty() || networkName.empty()) return;
    net::GeneralStage::AdWorth(networkId, networkName, type, revenue);
    UploadWatchAdInfo(networkId, networkName, adsType);
}

void NativeCallBack::UploadWatchAdInfo(const std::string& networkId, const std::string& networkName, ADType type) {
    if (!util) return;
    auto msg = std::make_shared<net::QzRequestMsg>(net::RequestUrl::watchVideoUpload);
    msg->resendCount = 0;
    // The network's name goes out as "ad_source" and its id as "network_id"; the type is sent as
    // its number in text form.
    common::RequestArgs args{{"ad_source", networkName},
                             {"network_id", networkId},
                             {"type", std::to_string(static_cast<int>(type))}};
    util->SendRequestMessage(msg, args);
}

// Tag 0 means the attribution failed: the value is only logged, and the channel still gets a
// result, not organic and with an empty source. Any other tag means the value is a JSON object to
// be read.
void NativeCallBack::OnAppFlyerConversionData(const std::string& value, int tag) {
    bool organic = false;
    std::string mediaSource;
    if (tag != 0) {
        common::LogInfo("-----------收到appflyer归因数据成功:-------------");
        common::Json data;
        if (!common::TryParseJson(value, data) || !data.is_object()) {
            common::LogWarning("attribution data is not a JSON object; ignored");
            return;
        }
        // Tested before "af_status", so this source counts as organic whatever the status says.
        if (Text(data, "media_source") == "Apple Search Ads") {
            common::LogInfo("------------取得appflyer数据为Apple Search Ads，全部归因为自然量-------------");
            organic = true;
            mediaSource = "Apple Search Ads";
        } else if (!data.contains("af_status")) {
            // Data without a status decides nothing, so the channel is not told.
            return;
        } else {
            mediaSource = Text(data, "media_source");
            // Only the exact text "Organic" counts; every other status is taken as paid.
            organic = Text(data, "af_status") == "Organic";
            common::LogInfo(organic ? "------------取得appflyer数据为自然量-------------"
                                    : "------------取得appflyer数据为非自然量-------------");
        }
    } else {
        common::LogInfo("-----------收到appflyer归因数据失败:-------------" + value);
    }
    if (util) util->OnAppsFlyerResultEvent(tag, organic, mediaSource);
}

void NativeCallBack::OnInserAdsStart(const std::string& value, int tag) {
    common::LogInfo("-------------收到插屏开始播放------------" + value + " " + std::to_string(tag));
}

void NativeCallBack::OnInserAdsClose(const std::string& value, int tag) {
    common::LogInfo("-------------收到插屏播放完了------------" + value + " " + std::to_string(tag));
}

}  // namespace platform
