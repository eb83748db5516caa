// What the request channel and the general backend ask of the native
// library: adverts, tracking and device questions. By default each goes to
// the native bridge (platform::QzUtils); tests install their own answers
// with QzUtil::SetNativeServices.
#pragma once

#include <string>

namespace net {

class NativeServices {
public:
    virtual ~NativeServices() = default;

    // Adverts (the lock keys and callbacks stay inside the bridge).
    virtual void InitMopubSDK(const std::string& rewardVideoID, const std::string& interVideoID);
    virtual void SetAdsManagerVideoID(const std::string& rewardVideoID, const std::string& interVideoID);
    virtual bool PlayRewardVideoAds(int adType, bool isBidding);
    virtual bool PlayInterstitialAd();

    // Analytics and revenue.
    virtual void TrackEvent(const std::string& eventName);
    virtual void TrackRevenue(int adType, double worth);

    // Device questions. A device id the library cannot give is made once and
    // kept in the data folder, so a player stays the same player.
    virtual std::string GetUUID();
    virtual std::string GetAppsFlyerId();
    virtual std::string GetPackageName();
    virtual std::string GetDeviceInfo();
    virtual std::string GetLanguage();
    virtual std::string GetTimezone();
    virtual std::string GetSystemVersion();
    virtual bool HasNotchInScreen();
    // The advertising id, for the general backend's login.
    virtual bool IsGAIDGot();
    virtual std::string GetGAID();

private:
    std::string m_rewardUnit;
    std::string m_deviceId;
};

}  // namespace net
