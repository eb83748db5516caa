/*
 * Answers advert, tracking and device questions by passing them to the native bridge, adding
 * fallbacks where the bridge has no answer. The reward unit is the state shared between calls:
 * InitMopubSDK and SetAdsManagerVideoID both store it, and PlayRewardVideoAds uses it, so one of
 * them has to run before a reward video is asked for.
 */
#include "net/native_services.hpp"

#include "common/log.hpp"
#include "common/paths.hpp"
#include "engine/services/advertising_id.hpp"
#include "platform/ad_type.hpp"
#include "platform/qz_utils.hpp"

namespace net {

using platform::QzUtils;

void NativeServices::InitMopubSDK(const std::string& rewardVideoID, const std::string& interVideoID) {
    m_rewardUnit = rewardVideoID;
    QzUtils::SetMopubAdsUnitId(rewardVideoID, interVideoID);
}

void NativeServices::SetAdsManagerVideoID(const std::string& rewardVideoID, const std::string&) {
    // Changes just the remembered unit; unlike InitMopubSDK it does not touch the bridge.
    m_rewardUnit = rewardVideoID;
}

bool NativeServices::PlayRewardVideoAds(int adType, bool isBidding) {
    const std::string key = QzUtils::RewardVideoLockKey(static_cast<platform::ADType>(adType));
    // The readiness check takes the same unit and bidding flag as the playback below, so the
    // answer concerns the adverts about to be played. False means nothing was started.
    if (!QzUtils::IsLeastOneRewardVideoReady(isBidding, m_rewardUnit)) {
        common::LogInfo("激励广告都未加载好");
        return false;
    }
    QzUtils::PlayHigherEcpmVideo(key, isBidding, m_rewardUnit);
    return true;
}

bool NativeServices::PlayInterstitialAd() {
    if (!QzUtils::IsMoPubInterstitialReady()) {
        common::LogInfo("插屏广告都未加载好");
        return false;
    }
    QzUtils::PlayMoPubInterstitial();
    return true;
}

void NativeServices::TrackEvent(const std::string& eventName) { QzUtils::TrackEvent(eventName); }
void NativeServices::TrackRevenue(int adType, double worth) { QzUtils::TrackRevenue(adType, worth); }

std::string NativeServices::GetUUID() {
    std::string id = QzUtils::GetUUID();
    if (!id.empty()) return id;
    // Reached when the bridge gives an empty id. The id from the data folder is loaded or created
    // once, then served from m_deviceId.
    if (m_deviceId.empty()) m_deviceId = engine::LoadOrCreateAdvertisingId(common::Paths::DataDir());
    return m_deviceId;
}

std::string NativeServices::GetAppsFlyerId() { return QzUtils::GetAppsFlyerId(); }

std::string NativeServices::GetPackageName() {
    std::string name = QzUtils::GetPackageName();
    return name.empty() ? "com.vexel.bubbles" : name;
}

std::string NativeServices::GetDeviceInfo() { return QzUtils::GetDeviceInfo(); }
std::string NativeServices::GetLanguage() { return QzUtils::GetLanguage(); }
std::string NativeServices::GetTimezone() { return QzUtils::GetTimeZone(); }
std::string NativeServices::GetSystemVersion() { return QzUtils::GetSystemVersion(); }
bool NativeServices::HasNotchInScreen() { return QzUtils::HasNotchInScreen(); }
bool NativeServices::IsGAIDGot() { return QzUtils::IsGAIDGot(); }
std::string NativeServices::GetGAID() { return QzUtils::GetGAID(); }

}  // namespace net
