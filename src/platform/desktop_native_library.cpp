#include "platform/desktop_native_library.hpp"

#include <SDL.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/number_format.hpp"
#include "common/paths.hpp"
#include "engine/engine.hpp"
#include "engine/services/advertising_id.hpp"
#include "engine/services/url_opener.hpp"
#include "platform/advert_card.hpp"
#include "platform/desktop_device.hpp"
#include "platform/qz_utils.hpp"

namespace platform {
namespace {

using Q = QzUtils;

// Escapes each byte other than letters, digits and "-_.~", so UTF-8 text is encoded byte by byte:
// a space becomes "%20" and "é" becomes "%C3%A9". The loop variable is unsigned because
// std::isalnum is undefined for negative values.
std::string PercentEncode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Holds the percent sign, two hex digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// Cuts at most maxParts - 1 times, so the last part keeps any further separators: "a|b|c|d" with
// three parts gives "a", "b" and "c|d". The result has at least one part, empty for an empty text,
// so parts[0] can be read without a check.
std::vector<std::string> Split(const std::string& text, char sep, std::size_t maxParts) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (parts.size() + 1 < maxParts) {
        const auto at = text.find(sep, from);
        if (at == std::string::npos) break;
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

// Accepts only a text that is a number from end to end: "12" passes, while "12a", " 12" and a
// value too large for int fail. A refused "12a" may still leave 12 in out, so use out only after
// true.
bool ParseInt(const std::string& text, int& out) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// Follows the rule of ParseInt and also refuses "inf" and "nan", which from_chars reads as valid
// doubles.
bool ParseDouble(const std::string& text, double& out) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

// Holds a timed call of the library; the call dies with it.
class LibraryTimer : public engine::Component {};

}  // namespace

DesktopNativeLibrary::DesktopNativeLibrary(DesktopLibrarySettings settings, Sender send)
    : m_settings(std::move(settings)), m_send(std::move(send)) {
    // Calling an empty std::function throws, so the bridge fills in here and the rest of the class
    // can call m_send unchecked.
    if (!m_send) m_send = [](std::string message) { NativeBridge::DeliverCallback(std::move(message)); };
}

const std::string& DesktopNativeLibrary::DeviceId() {
    // Loaded on first use and kept for later calls; while it is still empty, the next call tries
    // again.
    if (m_deviceId.empty()) {
        std::string error;
        m_deviceId = engine::LoadOrCreateAdvertisingId(common::Paths::DataDir(), &error);
        if (!error.empty()) common::LogWarning("native library: " + error);
    }
    return m_deviceId;
}

void DesktopNativeLibrary::Start() {
    // Goes through Act like a request from the game, so the same guard keeps the two from asking
    // twice. It also runs without an engine, when the attribution part below is skipped.
    Act(Q::ACTION_VOID_TRY_GET_GAID, "");
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    if (!engine) return;
    // The conversion data arrives a moment after start, as a real library's does.
    const std::string message = ConversionDataMessage();
    // The timed call below captures copies of the sender and the message instead of this, so it
    // does not touch the library when it fires.
    Sender send = m_send;
    engine::GameObject* timer = engine->CreateObject("DesktopAttribution");
    // Without this, a scene load during the delay would take the timer object and its pending call
    // with it.
    engine->DontDestroyOnLoad(timer);
    auto* holder = timer->AddComponent<LibraryTimer>();
    holder->Invoke(m_settings.attributionDelay, [send, message, engine, timer] {
        common::LogInfo("native library: attribution data ready");
        send(message);
        // Queued, not destroyed on the spot, because this lambda is running on a component of that
        // very object.
        engine->QueueDestroy(timer);
    });
}

// Joins a leading "1", the JSON record and the action code. Only a non-organic install carries a
// media source and a campaign.
std::string DesktopNativeLibrary::ConversionDataMessage() const {
    common::Json data = common::Json::object();
    if (m_settings.organic) {
        data["af_status"] = "Organic";
        data["af_message"] = "organic install";
    } else {
        data["af_status"] = "Non-organic";
        data["media_source"] = m_settings.mediaSource;
        data["campaign"] = "desktop";
    }
    data["is_first_launch"] = true;
    return "1#$#" + data.dump() + "#$#" + std::to_string(Q::ACTION_RETSTR_GET_APPFLYER_CONVER_DATA);
}

std::string DesktopNativeLibrary::ImpressionData(int tag) const {
    if (tag != kTagMoPub) return "";
    common::Json data = common::Json::object();
    data["adunit_id"] = m_rewardUnitId;
    data["network_name"] = "desktop";
    data["network_placement_id"] = "desktop-rewarded";
    data["publisher_revenue"] = m_settings.advertRevenue;
    data["currency"] = "USD";
    return data.dump();
}

std::string DesktopNativeLibrary::CallStatic(const std::string& bridgeClass, const std::string& method,
                                             const NativeArgs& args) {
    (void)bridgeClass;
    const bool retstr = method == Q::kMethodRetstr;
    const bool plain = method == Q::kMethodVoid;
    const bool withCallback = method == Q::kMethodVoidCallback;
    // The callback form has three arguments, the other two forms have two; in each the int action
    // code comes first and the parameter text last. The size is compared before args[0] and
    // args.back() are read, which an empty list would not allow. The middle argument of the
    // callback form is not looked at, since replies leave through m_send.
    const std::size_t want = withCallback ? 3 : 2;
    if ((!retstr && !plain && !withCallback) || args.size() != want || !std::holds_alternative<int>(args[0]) ||
        !std::holds_alternative<std::string>(args.back())) {
        common::LogWarning("native library: no method " + method + DescribeNativeArgs(args));
        return "";
    }
    const int code = std::get<int>(args[0]);
    const std::string& param = std::get<std::string>(args.back());
    if (retstr) return Answer(code, param);
    Act(code, param);
    return "";
}

// Yes-or-no questions give "Y" or "N". An unknown code is logged and gives an empty text, which is
// also what the advertising id question gives before the id is known.
std::string DesktopNativeLibrary::Answer(int code, const std::string& param) {
    switch (code) {
        case Q::ACTION_RETSTR_GET_PACKAGENAME: return m_settings.packageName;
        case Q::ACTION_RETSTR_CHECK_NETWORK_AVAILABLE: return DesktopNetworkAvailable() ? "Y" : "N";
        case Q::ACTION_RETSTR_IS_GAID_GOT: return m_advertisingId->empty() ? "N" : "Y";
        case Q::ACTION_RETSTR_GET_GAID: return *m_advertisingId;
        case Q::ACTION_RETSTR_GET_APPFLYER_ID: return DeviceId();
        case Q::ACTION_RETSTR_GET_UUID: return DeviceId();
        case Q::ACTION_RETSTR_GET_DEVICE_INFO: return DesktopDeviceInfo();
        case Q::ACTION_RETSTR_GET_VERSION_CODE: return "1";
        case Q::ACTION_RETSTR_GET_VERSION_NAME: return VEXEL_VERSION;
        case Q::ACTION_RETSTR_HAS_NOTCH_IN_SCREEN: return "N";
        case Q::ACTION_RETSTR_GET_TIME_ZONE: return DesktopTimeZone();
        case Q::ACTION_RETSTR_GET_LANGUAGE: return DesktopLanguage();
        case Q::ACTION_RETSTR_GET_SYSTEM_VERSION: return DesktopSystemVersion();
        // These codes share one answer because readiness depends on the ads setting alone: it
        // stays "Y" even while an advert is on screen, and PlayAdvert refuses that case itself.
        // The codes named ACTION_VOID here return a text all the same.
        case Q::ACTION_VOID_NOMO_HAS_REWARDED:
        case Q::ACTION_VOID_MOPUB_HAS_REWARDED:
        case Q::ACTION_VOID_LEAST_ONE_HAS_REWARDED:
        case Q::ACTION_RETSTR_MOPUB_HAS_INTERSTITIAL: return AdvertReady() ? "Y" : "N";
        default:
            common::LogWarning("native library: no answer for action " + std::to_string(code) + " (\"" + param +
                               "\")");
            return "";
    }
}

void DesktopNativeLibrary::Act(int code, const std::string& param) {
    switch (code) {
        case Q::ACTION_VOID_CALLBACK_VIBRATE: common::LogInfo("native library: vibrate " + param + " ms"); return;
        case Q::ACTION_VOID_SENDMAIL: OpenMail(param); return;
        case Q::ACTION_VOID_TRY_GET_GAID:
            if (m_advertisingIdAsked) return;
            m_advertisingIdAsked = true;
            engine::RequestAdvertisingId([known = m_advertisingId](const std::string& id, bool, const std::string& error) {
                if (!error.empty()) common::LogWarning("native library: " + error);
                *known = id;
                common::LogInfo("native library: advertising id known");
            });
            return;
        case Q::ACTION_VOID_GOTO_MARKET_DETAIL: OpenStore(param); return;
        case Q::ACTION_VOID_SET_CLIP_TEXT: SetClipboard(param); return;
        case Q::ACTION_VOID_PLAY_NOMO_ADS: PlayAdvert(true, kTagNomo); return;
        case Q::ACTION_VOID_PLAY_MOPUB_REWARD:
        case Q::ACTION_VOID_PLAY_HIGHER_REWARDED: PlayAdvert(true, kTagMoPub); return;
        case Q::ACTION_VOID_PLAY_MOPUB_INTERSTITIAL: PlayAdvert(false, kTagMoPub); return;
        case Q::ACTION_VOID_TRACK_EVENT:
            if (param.empty()) common::LogWarning("native library: an event without a name is not tracked");
            else m_analytics.Event(param);
            return;
        case Q::ACTION_VOID_TRACK_REVENUE: {
            const auto parts = Split(param, ';', 2);
            double value = 0;
            int type = 0;
            if (parts.size() != 2 || !ParseInt(parts[0], type) || !ParseDouble(parts[1], value)) {
                common::LogWarning("native library: revenue \"" + param + "\" is not TYPE;VALUE; not tracked");
                return;
            }
            m_analytics.Revenue(type, value);
            return;
        }
        case Q::ACTION_VOID_SET_MOPUB_ADS_UNIT_ID: {
            const auto parts = Split(param, ';', 2);
            m_rewardUnitId = parts[0];
            m_interstitialUnitId = parts.size() > 1 ? parts[1] : "";
            common::LogInfo("native library: advert units " + m_rewardUnitId + " / " + m_interstitialUnitId);
            return;
        }
        case Q::ACTION_VOID_INIT_NOMO_ADS:
        case Q::ACTION_VOID_MOPUB_FORCE_GDPR_APPLIES:
        case Q::ACTION_VOID_MOPUB_LOAD_CONSENT_DIALOG:
            common::LogInfo("native library: action " + std::to_string(code) + " has nothing to do on the desktop");
            return;
        default: common::LogWarning("native library: no action " + std::to_string(code)); return;
    }
}

// Refusals go through fail, which returns nothing, so "return fail(...)" reports and leaves in one
// step. A refused rewarded advert with tag 1 sends "1#$#reason#$#" with the play-failed code, then
// "1#$##$#" with the close code, whose middle field is empty. A refused interstitial is only
// logged, so the game gets no reply for it.
void DesktopNativeLibrary::PlayAdvert(bool rewarded, int tag) {
    const auto fail = [&](const std::string& why) {
        common::LogWarning("native library: advert not played: " + why);
        if (!rewarded) return;
        // A failed play still ends the video for the game, which waits for its close.
        m_send(std::to_string(tag) + "#$#" + why + "#$#" + std::to_string(Q::ACTION_VOID_MOPUB_REWARDED_PLAY_FAILED));
        m_send(std::to_string(tag) + "#$##$#" + std::to_string(Q::ACTION_VOID_CALLBACK_VIDEO_CLOSE));
    };
    if (!AdvertReady()) return fail("no advert is ready");
    if (AdvertCard::Showing()) return fail("an advert is already on screen");
    if (!engine::Engine::CurrentOrNull()) return fail("nothing to show it on");
    AdvertRequest request;
    request.rewarded = rewarded;
    request.tag = tag;
    request.seconds = m_settings.advertSeconds;
    request.mode = m_settings.ads;
    request.impression = rewarded ? ImpressionData(tag) : "";
    // The card receives the same sender, so its callbacks take the same route as the failure
    // replies above.
    if (!AdvertCard::Open(request, m_send)) fail("the advert card could not be built");
}

void DesktopNativeLibrary::OpenMail(const std::string& param) {
    const auto parts = Split(param, '|', 3);
    // At most three parts, so a "|" inside the content stays there. The recipient must not be
    // empty; title and content may be.
    if (parts.size() != 3 || parts[0].empty()) {
        common::LogWarning("native library: mail \"" + param + "\" is not TO|TITLE|CONTENT");
        return;
    }
    // Each part is encoded on its own, since a bare "&" in the title would otherwise end the
    // subject and begin another field.
    engine::OpenUrl("mailto:" + PercentEncode(parts[0]) + "?subject=" + PercentEncode(parts[1]) +
                    "&body=" + PercentEncode(parts[2]));
}

void DesktopNativeLibrary::OpenStore(const std::string& packageName) {
    if (m_settings.storeUrl.empty()) {
        common::LogWarning("native library: no store address is set");
        return;
    }
    // An empty name stands for the game's own package, for which the configured address is opened
    // unchanged. Another package is added to it as an id parameter.
    const std::string package = packageName.empty() ? m_settings.packageName : packageName;
    if (package == m_settings.packageName) {
        engine::OpenUrl(m_settings.storeUrl);
        return;
    }
    // Continues a query the address already has with "&", or begins one with "?".
    const char joiner = m_settings.storeUrl.find('?') == std::string::npos ? '?' : '&';
    engine::OpenUrl(m_settings.storeUrl + joiner + "id=" + PercentEncode(package));
}

void DesktopNativeLibrary::SetClipboard(const std::string& text) {
    // Stored before SDL is asked, so Clipboard() returns the text even without a window or when
    // SDL refuses it.
    m_clipboard = text;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) != 0)
        common::LogWarning(std::string("native library: clipboard refused: ") + SDL_GetError());
    common::LogInfo("native library: copied " + std::to_string(text.size()) + " bytes to the clipboard");
}

}  // namespace platform
