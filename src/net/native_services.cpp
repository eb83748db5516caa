#include "net/native_services.hpp"

#include "common/log.hpp"

namespace net {

void NativeServices::InitMopubSDK(const std::string&, const std::string&) {}
void NativeServices::SetAdsManagerVideoID(const std::string&, const std::string&) {}
bool NativeServices::PlayRewardVideoAds(int, bool) { return false; }
bool NativeServices::PlayInterstitialAd() { return false; }
void NativeServices::TrackEvent(const std::string&) {}
void NativeServices::TrackRevenue(int, double) {}
std::string NativeServices::GetUUID() { return "desktop"; }
std::string NativeServices::GetAppsFlyerId() { return ""; }
std::string NativeServices::GetPackageName() { return "com.vexel.bubbles"; }
std::string NativeServices::GetDeviceInfo() { return "desktop"; }
std::string NativeServices::GetLanguage() { return "en"; }
std::string NativeServices::GetTimezone() { return "UTC"; }
std::string NativeServices::GetSystemVersion() { return ""; }
bool NativeServices::HasNotchInScreen() { return false; }
bool NativeServices::IsGAIDGot() { return false; }
std::string NativeServices::GetGAID() { return ""; }

}  // namespace net
