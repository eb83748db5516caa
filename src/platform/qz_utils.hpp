// QzUtils: the game's half of the native library's bridge. It calls into the
// library with numeric action codes through the three call forms, turns the
// library's callback texts back into typed events, and keeps the locks that
// prove a rewarded video paid out.
//
// Conventions the library relies on: yes/no answers are the text "Y" (any
// other text is no); two-part arguments are joined with ";", the mail with
// "|"; a callback is "TAG#$#VALUE#$#CODE" with decimal TAG and CODE.
//
// A callback text is outside input: anything that is not exactly three
// fields with an integer tag and code, or that is oversized or not UTF-8, is
// logged and dropped. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/event.hpp"
#include "platform/ad_type.hpp"

namespace platform {

// A callback's tag: which advert network the message speaks for.
enum AdvertNetworkTag : int {
    kTagMoPub = 1,  // the main network; a paid rewarded video comes with its impression record
    kTagNomo = 2,   // the second network; it sends no impression record
};

// One parsed callback message.
struct NativeCallbackMessage {
    int tag = 0;
    std::string value;
    int action = 0;
};

class QzUtils {
public:
    using OnActionCallbackDelegate = std::function<void(int callbackTag, const std::string& callbackValue)>;
    // (value, getFreeLockKey, tag)
    using RewardVideoEvent = common::Event<const std::string&, const std::string&, int>;
    // (value, tag)
    using ValueTagEvent = common::Event<const std::string&, int>;

    static inline const std::vector<std::string> ACTION_MESSAGE_SEPARATOR{"#$#"};
    // Longest callback text taken in; a real one is an impression record of a
    // few kilobytes at most.
    static constexpr std::size_t kMaxCallbackBytes = 64 * 1024;

    // Library methods of the three call forms.
    static constexpr const char* kMethodVoid = "android_callaction_void";
    static constexpr const char* kMethodVoidCallback = "android_callaction_void_callback";
    static constexpr const char* kMethodRetstr = "android_callaction_retstring";

    static constexpr int ACTION_RETSTR_GET_PACKAGENAME = 1;
    static constexpr int ACTION_RETSTR_CHECK_NETWORK_AVAILABLE = 2;
    static constexpr int ACTION_VOID_CALLBACK_VIBRATE = 3;
    static constexpr int ACTION_VOID_SENDMAIL = 4;
    static constexpr int ACTION_VOID_TRY_GET_GAID = 5;
    static constexpr int ACTION_RETSTR_IS_GAID_GOT = 6;
    static constexpr int ACTION_RETSTR_GET_GAID = 8;
    static constexpr int ACTION_RETSTR_GET_APPFLYER_ID = 9;
    static constexpr int ACTION_RETSTR_GET_UUID = 10;
    static constexpr int ACTION_RETSTR_GET_DEVICE_INFO = 11;
    static constexpr int ACTION_RETSTR_GET_VERSION_CODE = 12;
    static constexpr int ACTION_RETSTR_GET_VERSION_NAME = 13;
    static constexpr int ACTION_RETSTR_GET_APPFLYER_CONVER_DATA = 14;
    static constexpr int ACTION_RETSTR_HAS_NOTCH_IN_SCREEN = 15;
    static constexpr int ACTION_RETSTR_GET_TIME_ZONE = 16;
    static constexpr int ACTION_RETSTR_GET_LANGUAGE = 17;
    static constexpr int ACTION_VOID_GOTO_MARKET_DETAIL = 18;
    static constexpr int ACTION_VOID_SET_CLIP_TEXT = 19;
    static constexpr int ACTION_VOID_APPLE_REVIEW = 20;
    static constexpr int ACTION_RETSTR_GET_SYSTEM_VERSION = 21;
    static constexpr int ACTION_VOID_CALLBACK_VIDEO_START = 100;
    static constexpr int ACTION_VOID_CALLBACK_VIDEO_REWARD = 101;
    static constexpr int ACTION_VOID_CALLBACK_VIDEO_CLOSE = 102;
    static constexpr int ACTION_VOID_PLAY_NOMO_ADS = 103;
    static constexpr int ACTION_VOID_PLAY_MOPUB_REWARD = 104;
    static constexpr int ACTION_VOID_NOMO_HAS_REWARDED = 105;
    static constexpr int ACTION_VOID_MOPUB_HAS_REWARDED = 106;
    static constexpr int ACTION_VOID_TRACK_REVENUE = 107;
    static constexpr int ACTION_VOID_TRACK_EVENT = 108;
    static constexpr int ACTION_VOID_LEAST_ONE_HAS_REWARDED = 109;
    static constexpr int ACTION_VOID_PLAY_HIGHER_REWARDED = 110;
    static constexpr int ACTION_VOID_PLAY_MOPUB_INTERSTITIAL = 111;
    static constexpr int ACTION_RETSTR_MOPUB_HAS_INTERSTITIAL = 112;
    static constexpr int ACTION_VOID_CALLBACK_VIDEO_INTERSTITIAL_START = 113;
    static constexpr int ACTION_VOID_CALLBACK_VIDEO_INTERSTITIAL_CLOSE = 114;
    static constexpr int ACTION_VOID_SET_MOPUB_ADS_UNIT_ID = 115;
    static constexpr int ACTION_VOID_MOPUB_REWARDED_LOAD_FAILED = 116;
    static constexpr int ACTION_VOID_MOPUB_REWARDED_PLAY_FAILED = 117;
    static constexpr int ACTION_VOID_INIT_NOMO_ADS = 118;
    static constexpr int ACTION_VOID_MOPUB_FORCE_GDPR_APPLIES = 119;
    static constexpr int ACTION_VOID_MOPUB_LOAD_CONSENT_DIALOG = 120;
    static constexpr int ACTION_RETSTR_MOPUB_LOAD_CONSENT_DIALOG_FAILED = 121;
    static constexpr int ACTION_RETSTR_MOPUB_CONSENT_STATE_CHANGE = 122;
    static constexpr int ACTION_VOID_LEAST_ONE_HAS_INTERSTITIAL = 123;
    static constexpr int ACTION_VOID_PLAY_HIGHER_INTERSTITIAL = 124;

    // --- the three call forms
    static void CallAction_Void(int actiontype, const std::string& param);
    static void CallAction_Void_Callback(int actiontype, int callbackTag, const std::string& param,
                                         OnActionCallbackDelegate callbackDelegate);
    static std::string CallAction_Retstr(int actiontype, const std::string& param);

    // --- callbacks from the library
    // The application component passes every message here.
    static void Native_Callback(const std::string& param);
    // Splits a message; nullopt (with the reason) when it is not one.
    static std::optional<NativeCallbackMessage> ParseCallbackMessage(std::string_view param,
                                                                      std::string* why = nullptr);
    // True when an event claimed the code.
    static bool HandleActionCallback(int tag, const std::string& value, int action);

    static RewardVideoEvent OnGetFreeRewardVideoStart;
    static RewardVideoEvent OnGetFreeRewardVideoCallback;
    static RewardVideoEvent OnGetFreeRewardVideoClose;
    static ValueTagEvent OnInterstitialVideoStart;
    static ValueTagEvent OnInterstitialVideoClose;
    static ValueTagEvent OnAppFlyerConversionData;
    static ValueTagEvent OnMoPubRewardLoadFailedCallBack;
    static ValueTagEvent OnMoPubRewardPlayFailedCallBack;
    static ValueTagEvent OnMoPubLoadConsentDialogFailed;
    static ValueTagEvent OnMoPubConsentStateChange;

    // --- rewarded-video locks
    // "playRewardVideo_2" for healthAd.
    static std::string RewardVideoLockKey(ADType type);
    static void PlayGetFreeRewardVideo(const std::string& key);
    static void SetGetFreeUnlocked(const std::string& key, bool value);
    static bool IsGetFreeUnlocked(const std::string& key);
    static void ClearGetFreeUnlocked();
    static const std::string& GetLastRewardVideoLockKey();

    // --- debounce
    static bool CanClick(float t);
    static bool CanClick(const std::string& key, float t);

    // --- stored flags (written and saved at once)
    static bool Organic();
    static void SetOrganic(bool value);
    static bool IsFirstInto();
    static void SetIsFirstInto(bool value);

    // Every file under rootDir (recursively), ".meta" files only when
    // needMeta, skipping folders whose path ends with one of excludeDir.
    static std::vector<std::string> QueryAllFilePaths(const std::string& rootDir, bool needMeta,
                                                      const std::vector<std::string>& excludeDir);

    // --- wrappers the game calls
    static std::string GetPackageName();
    static bool IsNetworkAvailable();
    static void Vibrate(long time);
    static void SendMail(const std::string& to, const std::string& title, const std::string& content);
    static void TryGetGAID();
    static bool IsGAIDGot();
    static std::string GetGAID();
    static std::string GetAppsFlyerId();
    static std::string GetUUID();
    static std::string GetDeviceInfo();
    static std::string GetVersionCode();
    static std::string GetVersionName();
    static bool HasNotchInScreen();
    static std::string GetTimeZone();
    static std::string GetLanguage();
    static void GotoMarketDetail(const std::string& packageName);
    static void SetClipText(const std::string& text);
    static std::string GetSystemVersion();
    static void PlayNomoAds(const std::string& lockKey);
    static void PlayMoPubAds(const std::string& lockKey);
    static bool IsNomoRewardVideoReady();
    static bool IsMoPubRewardVideoReady();
    static void TrackRevenue(int type, double revenue);
    static void TrackEvent(const std::string& eventName);
    static bool IsLeastOneRewardVideoReady(bool isBidding, const std::string& mopubUnitId);
    static void PlayHigherEcpmVideo(const std::string& lockKey, bool isBidding, const std::string& mopubUnitId);
    static void PlayMoPubInterstitial();
    static bool IsMoPubInterstitialReady();
    static void SetMopubAdsUnitId(const std::string& rewardUnitId, const std::string& interstitialUnitId);
    static void InitNomoAds(const std::string& appKey, const std::string& appSecret);
    static void ForceGdprApplicable();
    static void LoadConsentDialog();

    // Back to the first-use state: no locks, no debounce times, no delegate,
    // no listeners (tests).
    static void Reset();

private:
    static inline OnActionCallbackDelegate last_callback_delegate;
    static inline std::map<std::string, bool> s_getFreeUnlockedMap;
    static inline std::string s_lastWatchGetFreeLockKey;
    // Between PlayGetFreeRewardVideo and the close of that video.
    static inline bool s_rewardVideoPlaying = false;
    static inline std::map<std::string, float> s_canClickLastTimeMap;
};

}  // namespace platform
