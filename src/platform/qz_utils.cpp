/*
 * Wraps the native library in typed calls and turns its callback texts into events. A wrapper
 * packs its arguments into one text and sends it with an action code through NativeBridge; a
 * callback text comes in at Native_Callback, is parsed, and is raised as an event or given to the
 * last delegate. For rewarded videos a lock is kept per key: closed when the play starts, opened
 * by the payout, and read by listeners at the close. The click times, locks, delegate and events
 * are static, shared by the whole process until Reset.
 */
#include "platform/qz_utils.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "common/log.hpp"
#include "common/number_format.hpp"
#include "engine/core/time.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/services/audio_backend.hpp"
#include "platform/native_bridge.hpp"
#include "support/qz_sound2d.hpp"

namespace platform {

// Reward video events carry the value, the lock key and the tag; the ValueTagEvent ones carry only
// value and tag. A new event must be added to the lists in Reset too, or its listeners survive it.
QzUtils::RewardVideoEvent QzUtils::OnGetFreeRewardVideoStart;
QzUtils::RewardVideoEvent QzUtils::OnGetFreeRewardVideoCallback;
QzUtils::RewardVideoEvent QzUtils::OnGetFreeRewardVideoClose;
QzUtils::ValueTagEvent QzUtils::OnInterstitialVideoStart;
QzUtils::ValueTagEvent QzUtils::OnInterstitialVideoClose;
QzUtils::ValueTagEvent QzUtils::OnAppFlyerConversionData;
QzUtils::ValueTagEvent QzUtils::OnMoPubRewardLoadFailedCallBack;
QzUtils::ValueTagEvent QzUtils::OnMoPubRewardPlayFailedCallBack;
QzUtils::ValueTagEvent QzUtils::OnMoPubLoadConsentDialogFailed;
QzUtils::ValueTagEvent QzUtils::OnMoPubConsentStateChange;

namespace {

constexpr const char* kDefaultClickKey = "_default_";
constexpr const char* kYes = "Y";

// Walks the text one code point at a time. The lead byte tells how many bytes follow, and the
// decoded value is checked afterwards for forms that UTF-8 forbids. An empty text is valid.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last byte of the sequence must lie inside the text: a three-byte lead at index 0 of
        // a two-byte text gives 0 + 2 >= 2 and is refused, so the loop below cannot read past the
        // end.
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 41 = 233,
            // which is U+00E9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

// The whole text must be a number that fits an int; "", "+", "5x" and an overflow all return
// false. Use out only after true, since "5x" has already written 5 to it.
bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '+') ++begin;  // the library's number formatting may sign it
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end;
}

// A short, printable excerpt of a rejected message for the log.
std::string Excerpt(std::string_view text) {
    // Works on bytes, so a character outside ASCII shows as several question marks. Line breaks
    // are replaced as well, which keeps the excerpt on one log line.
    std::string out;
    for (char ch : text.substr(0, 120)) {
        const auto c = static_cast<unsigned char>(ch);
        out += (c < 0x20 || c >= 0x7F) ? '?' : ch;
    }
    if (text.size() > 120) out += "...";
    return out;
}

// Without a running engine there is no sound to set, and the call does nothing.
void SetMasterVolume(float volume) {
    if (engine::Engine* e = engine::Engine::CurrentOrNull()) e->Audio().SetMasterVolume(volume);
}

// Only an exact "Y" is a yes. The empty answer that the bridge gives without a library therefore
// reads as no in every wrapper that uses this.
bool IsYes(const std::string& answer) { return answer == kYes; }

std::string YesNo(bool flag) { return flag ? "Y" : "N"; }

}  // namespace

// --- call forms

void QzUtils::CallAction_Void(int actiontype, const std::string& param) {
    NativeBridge::CallStatic(kMethodVoid, {actiontype, param});
}

void QzUtils::CallAction_Void_Callback(int actiontype, int callbackTag, const std::string& param,
                                       OnActionCallbackDelegate callbackDelegate) {
    // There is one slot for the delegate: a new call replaces the earlier one, whose callback
    // would then go to the new delegate. It stays in place after use, until it is replaced or
    // Reset clears it.
    last_callback_delegate = std::move(callbackDelegate);
    NativeBridge::CallStatic(kMethodVoidCallback, {actiontype, callbackTag, param});
}

std::string QzUtils::CallAction_Retstr(int actiontype, const std::string& param) {
    return NativeBridge::CallStatic(kMethodRetstr, {actiontype, param});
}

// --- callbacks

std::optional<NativeCallbackMessage> QzUtils::ParseCallbackMessage(std::string_view param, std::string* why) {
    // Callers that do not need the reason may pass null for it.
    const auto fail = [why](std::string reason) -> std::optional<NativeCallbackMessage> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // Checked first, so the scans below run over a text of limited length.
    if (param.size() > kMaxCallbackBytes)
        return fail("longer than " + std::to_string(kMaxCallbackBytes) + " bytes");
    if (!IsUtf8(param)) return fail("not UTF-8");
    const std::string_view sep = ACTION_MESSAGE_SEPARATOR.front();
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    // Empty fields are kept, so two separators give three fields even when the value between them
    // is empty.
    while (true) {
        const std::size_t at = param.find(sep, from);
        if (at == std::string_view::npos) {
            fields.push_back(param.substr(from));
            break;
        }
        fields.push_back(param.substr(from, at - from));
        from = at + sep.size();
    }
    // The value is not escaped in any way: one that contains the separator makes a fourth field,
    // and the message is refused.
    if (fields.size() != 3) return fail(std::to_string(fields.size()) + " fields, not 3");
    NativeCallbackMessage message;
    // The order in the text is tag, value, action.
    if (!ParseInt(fields[0], message.tag)) return fail("the tag is not an integer");
    if (!ParseInt(fields[2], message.action)) return fail("the action code is not an integer");
    // The fields are views into param, so the value is copied to outlive it.
    message.value = std::string(fields[1]);
    return message;
}

void QzUtils::Native_Callback(const std::string& param) {
    std::string why;
    const auto message = ParseCallbackMessage(param, &why);
    if (!message) {
        common::LogWarning("native callback ignored (" + why + "): " + Excerpt(param));
        return;
    }
    // Action codes with an event of their own stop here; the delegate sees only the others.
    if (HandleActionCallback(message->tag, message->value, message->action)) return;
    if (last_callback_delegate) {
        last_callback_delegate(message->tag, message->value);
        return;
    }
    common::LogWarning("native callback with the unknown action code " + std::to_string(message->action) +
                       " ignored");
}

// Returns true when the action code is one it knows, even if nobody listens to the event or the
// payout was refused. False leaves the message to the delegate.
bool QzUtils::HandleActionCallback(int tag, const std::string& value, int action) {
    switch (action) {
        case ACTION_RETSTR_GET_APPFLYER_CONVER_DATA: OnAppFlyerConversionData(value, tag); return true;
        case ACTION_VOID_CALLBACK_VIDEO_START:
            // The game is silenced while the video plays; the close below brings the sound back.
            SetMasterVolume(0);
            OnGetFreeRewardVideoStart(value, s_lastWatchGetFreeLockKey, tag);
            return true;
        case ACTION_VOID_CALLBACK_VIDEO_REWARD:
            // Only the video that is playing can pay out: a reward that arrives
            // when none was started (or after its close) unlocks nothing.
            if (!s_rewardVideoPlaying) {
                common::LogWarning("native callback: a rewarded video paid out, but none is playing");
            } else {
                // The lock is opened before the event is raised, so listeners already find it
                // open.
                SetGetFreeUnlocked(s_lastWatchGetFreeLockKey, true);
            }
            // Raised for a refused payout too, so a listener must ask IsGetFreeUnlocked and not
            // take the event itself as the reward.
            OnGetFreeRewardVideoCallback(value, s_lastWatchGetFreeLockKey, tag);
            return true;
        case ACTION_VOID_CALLBACK_VIDEO_CLOSE:
            // A player who has muted the game keeps it muted; otherwise the volume returns to
            // full.
            if (!support::QzSound2D::Instance().Mute()) SetMasterVolume(1);
            // Cleared before the event is raised: a listener may start the next video, which sets
            // the flag again, and clearing it afterwards would make that video's payout be
            // refused.
            s_rewardVideoPlaying = false;
            OnGetFreeRewardVideoClose(value, s_lastWatchGetFreeLockKey, tag);
            return true;
        case ACTION_VOID_CALLBACK_VIDEO_INTERSTITIAL_START:
            // Interstitials pay nothing out, so they change the sound but touch neither the locks
            // nor the playing flag.
            SetMasterVolume(0);
            OnInterstitialVideoStart(value, tag);
            return true;
        case ACTION_VOID_CALLBACK_VIDEO_INTERSTITIAL_CLOSE:
            if (!support::QzSound2D::Instance().Mute()) SetMasterVolume(1);
            OnInterstitialVideoClose(value, tag);
            return true;
        case ACTION_VOID_MOPUB_REWARDED_LOAD_FAILED: OnMoPubRewardLoadFailedCallBack(value, tag); return true;
        case ACTION_VOID_MOPUB_REWARDED_PLAY_FAILED: OnMoPubRewardPlayFailedCallBack(value, tag); return true;
        case ACTION_RETSTR_MOPUB_LOAD_CONSENT_DIALOG_FAILED: OnMoPubLoadConsentDialogFailed(value, tag); return true;
        case ACTION_RETSTR_MOPUB_CONSENT_STATE_CHANGE: OnMoPubConsentStateChange(value, tag); return true;
        default: return false;
    }
}

// --- locks

std::string QzUtils::RewardVideoLockKey(ADType type) {
    // Type 3 gives "playRewardVideo_3"; NativeCallBack::AdsTypeFromLockKey reads the number back
    // from behind the underscore.
    return "playRewardVideo_" + std::to_string(static_cast<int>(type));
}

// Makes this key the one that the coming video callbacks refer to, as the library's messages do
// not name it. Closing the lock drops an earlier payout under the same key, which would otherwise
// count for a video closed early.
void QzUtils::PlayGetFreeRewardVideo(const std::string& key) {
    s_lastWatchGetFreeLockKey = key;
    s_rewardVideoPlaying = true;
    SetGetFreeUnlocked(key, false);
}

void QzUtils::SetGetFreeUnlocked(const std::string& key, bool value) { s_getFreeUnlockedMap[key] = value; }

// A key that was never set counts as locked, and asking does not add it to the map.
bool QzUtils::IsGetFreeUnlocked(const std::string& key) {
    const auto it = s_getFreeUnlockedMap.find(key);
    return it != s_getFreeUnlockedMap.end() && it->second;
}

void QzUtils::ClearGetFreeUnlocked() { s_getFreeUnlockedMap.clear(); }

const std::string& QzUtils::GetLastRewardVideoLockKey() { return s_lastWatchGetFreeLockKey; }

// --- debounce

bool QzUtils::CanClick(float t) { return CanClick(kDefaultClickKey, t); }

// Each key has its own clock, in real time. The first click on a key passes.
bool QzUtils::CanClick(const std::string& key, float t) {
    const auto now = static_cast<float>(engine::Time::RealTime());
    const auto it = s_canClickLastTimeMap.find(key);
    // A refused click does not renew the time. With t = 0.5, clicks at 10.0, 10.4 and 10.6 are
    // taken, refused and taken, the last because it is measured from 10.0. A gap of exactly t is
    // still refused.
    if (it != s_canClickLastTimeMap.end() && now - it->second <= t) return false;
    s_canClickLastTimeMap[key] = now;
    return true;
}

// --- stored flags

bool QzUtils::Organic() { return engine::Preferences::GetInt("IsPlayerOrganic", 0) == 1; }

// Saved at once, so the answer does not depend on a later save.
void QzUtils::SetOrganic(bool value) {
    engine::Preferences::SetInt("IsPlayerOrganic", value ? 1 : 0);
    engine::Preferences::Save();
}

// With nothing stored the default of 1 makes this true, so a new install counts as a first start
// until SetIsFirstInto(false).
bool QzUtils::IsFirstInto() { return engine::Preferences::GetInt("IsFirstInto", 1) == 1; }

void QzUtils::SetIsFirstInto(bool value) {
    engine::Preferences::SetInt("IsFirstInto", value ? 1 : 0);
    engine::Preferences::Save();
}

// Lists the files below rootDir, sorted by path, because the order of a directory walk is not
// specified. Errors do not throw: a root that cannot be opened gives an empty list, and an error
// during the walk ends it with what was found so far.
std::vector<std::string> QzUtils::QueryAllFilePaths(const std::string& rootDir, bool needMeta,
                                                    const std::vector<std::string>& excludeDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ec;
    const auto endsWith = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    fs::recursive_directory_iterator it(rootDir, fs::directory_options::skip_permission_denied, ec), end;
    if (ec) return out;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string path = it->path().string();
        if (it->is_directory(ec)) {
            // Compared as the end of the path, not as a whole name: "Temp" excludes "a/Temp" and
            // also "a/MyTemp".
            const bool excluded =
                std::any_of(excludeDir.begin(), excludeDir.end(), [&](const auto& d) { return endsWith(path, d); });
            // Keeps the walk out of this directory, so everything below it is left out too.
            if (excluded) it.disable_recursion_pending();
            // Directories themselves are not listed, whether excluded or not.
            continue;
        }
        if (!needMeta && endsWith(path, ".meta")) continue;
        out.push_back(path);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// --- wrappers

std::string QzUtils::GetPackageName() { return CallAction_Retstr(ACTION_RETSTR_GET_PACKAGENAME, ""); }
bool QzUtils::IsNetworkAvailable() { return IsYes(CallAction_Retstr(ACTION_RETSTR_CHECK_NETWORK_AVAILABLE, "")); }
void QzUtils::Vibrate(long time) { CallAction_Void(ACTION_VOID_CALLBACK_VIBRATE, std::to_string(time)); }
// The three parts are joined with "|", unlike the other wrappers with several values, which use
// ";".
void QzUtils::SendMail(const std::string& to, const std::string& title, const std::string& content) {
    CallAction_Void(ACTION_VOID_SENDMAIL, to + "|" + title + "|" + content);
}
void QzUtils::TryGetGAID() { CallAction_Void(ACTION_VOID_TRY_GET_GAID, ""); }
bool QzUtils::IsGAIDGot() { return IsYes(CallAction_Retstr(ACTION_RETSTR_IS_GAID_GOT, "")); }
std::string QzUtils::GetGAID() { return CallAction_Retstr(ACTION_RETSTR_GET_GAID, ""); }
std::string QzUtils::GetAppsFlyerId() { return CallAction_Retstr(ACTION_RETSTR_GET_APPFLYER_ID, ""); }
std::string QzUtils::GetUUID() { return CallAction_Retstr(ACTION_RETSTR_GET_UUID, ""); }
std::string QzUtils::GetDeviceInfo() { return CallAction_Retstr(ACTION_RETSTR_GET_DEVICE_INFO, ""); }
std::string QzUtils::GetVersionCode() { return CallAction_Retstr(ACTION_RETSTR_GET_VERSION_CODE, ""); }
std::string QzUtils::GetVersionName() { return CallAction_Retstr(ACTION_RETSTR_GET_VERSION_NAME, ""); }
bool QzUtils::HasNotchInScreen() { return IsYes(CallAction_Retstr(ACTION_RETSTR_HAS_NOTCH_IN_SCREEN, "")); }
std::string QzUtils::GetTimeZone() { return CallAction_Retstr(ACTION_RETSTR_GET_TIME_ZONE, ""); }
std::string QzUtils::GetLanguage() { return CallAction_Retstr(ACTION_RETSTR_GET_LANGUAGE, ""); }
void QzUtils::GotoMarketDetail(const std::string& packageName) {
    CallAction_Void(ACTION_VOID_GOTO_MARKET_DETAIL, packageName);
}
void QzUtils::SetClipText(const std::string& text) { CallAction_Void(ACTION_VOID_SET_CLIP_TEXT, text); }
std::string QzUtils::GetSystemVersion() { return CallAction_Retstr(ACTION_RETSTR_GET_SYSTEM_VERSION, ""); }

// The lock is set up before the library is asked to play, so the key is in place when the first
// callback comes. The other two play wrappers keep the same order.
void QzUtils::PlayNomoAds(const std::string& lockKey) {
    PlayGetFreeRewardVideo(lockKey);
    CallAction_Void(ACTION_VOID_PLAY_NOMO_ADS, "");
}

void QzUtils::PlayMoPubAds(const std::string& lockKey) {
    PlayGetFreeRewardVideo(lockKey);
    CallAction_Void(ACTION_VOID_PLAY_MOPUB_REWARD, "");
}

// A question needs the call form that returns a text, so the readiness checks use
// CallAction_Retstr even where the action's name says VOID.
bool QzUtils::IsNomoRewardVideoReady() { return IsYes(CallAction_Retstr(ACTION_VOID_NOMO_HAS_REWARDED, "")); }
bool QzUtils::IsMoPubRewardVideoReady() { return IsYes(CallAction_Retstr(ACTION_VOID_MOPUB_HAS_REWARDED, "")); }

void QzUtils::TrackRevenue(int type, double revenue) {
    // Type first, then the revenue: type 3 sends a text that starts with "3;".
    CallAction_Void(ACTION_VOID_TRACK_REVENUE, std::to_string(type) + ";" + common::DoubleText(revenue));
}

void QzUtils::TrackEvent(const std::string& eventName) { CallAction_Void(ACTION_VOID_TRACK_EVENT, eventName); }

// True with the unit id "abc" is sent as "Y;abc". PlayHigherEcpmVideo builds the same text, so the
// check and the play describe the same choice.
bool QzUtils::IsLeastOneRewardVideoReady(bool isBidding, const std::string& mopubUnitId) {
    return IsYes(CallAction_Retstr(ACTION_VOID_LEAST_ONE_HAS_REWARDED, YesNo(isBidding) + ";" + mopubUnitId));
}

void QzUtils::PlayHigherEcpmVideo(const std::string& lockKey, bool isBidding, const std::string& mopubUnitId) {
    PlayGetFreeRewardVideo(lockKey);
    CallAction_Void(ACTION_VOID_PLAY_HIGHER_REWARDED, YesNo(isBidding) + ";" + mopubUnitId);
}

void QzUtils::PlayMoPubInterstitial() { CallAction_Void(ACTION_VOID_PLAY_MOPUB_INTERSTITIAL, ""); }
bool QzUtils::IsMoPubInterstitialReady() { return IsYes(CallAction_Retstr(ACTION_RETSTR_MOPUB_HAS_INTERSTITIAL, "")); }

void QzUtils::SetMopubAdsUnitId(const std::string& rewardUnitId, const std::string& interstitialUnitId) {
    CallAction_Void(ACTION_VOID_SET_MOPUB_ADS_UNIT_ID, rewardUnitId + ";" + interstitialUnitId);
}

void QzUtils::InitNomoAds(const std::string& appKey, const std::string& appSecret) {
    CallAction_Void(ACTION_VOID_INIT_NOMO_ADS, appKey + ";" + appSecret);
}

void QzUtils::ForceGdprApplicable() { CallAction_Void(ACTION_VOID_MOPUB_FORCE_GDPR_APPLIES, ""); }
void QzUtils::LoadConsentDialog() { CallAction_Void(ACTION_VOID_MOPUB_LOAD_CONSENT_DIALOG, ""); }

// Returns the static state to that of a fresh start and removes every listener, so components that
// are still alive hear nothing more unless they subscribe again. The stored preferences and the
// current volume are left as they are.
void QzUtils::Reset() {
    last_callback_delegate = nullptr;
    s_getFreeUnlockedMap.clear();
    s_lastWatchGetFreeLockKey.clear();
    s_rewardVideoPlaying = false;
    s_canClickLastTimeMap.clear();
    // The lists hold pointers so that the events themselves are cleared, not copies of them.
    for (RewardVideoEvent* e : {&OnGetFreeRewardVideoStart, &OnGetFreeRewardVideoCallback, &OnGetFreeRewardVideoClose})
        e->Clear();
    for (ValueTagEvent* e : {&OnInterstitialVideoStart, &OnInterstitialVideoClose, &OnAppFlyerConversionData,
                             &OnMoPubRewardLoadFailedCallBack, &OnMoPubRewardPlayFailedCallBack,
                             &OnMoPubLoadConsentDialogFailed, &OnMoPubConsentStateChange})
        e->Clear();
}

}  // namespace platform
