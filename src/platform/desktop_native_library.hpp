// The desktop stand-in for the native library: what a phone's library does,
// done with what a desktop has. It answers the three call forms of QzUtils
// by action code:
//   device questions  package name (setting), device and advertising id (the
//                     UUID kept in the data folder; the advertising id is
//                     known a moment after start), OS, machine and video
//                     driver, language and time zone, no notch, network
//   adverts           readiness "Y" unless ads = none; playing one opens the
//                     advert card (advert_card.hpp), whose callbacks come
//                     back through the bridge
//   analytics         events and revenues appended to analytics.jsonl
//   attribution       the "attribution" setting, sent as conversion data
//                     shortly after start
//   mail, store page, vibration, clipboard
// Calls arrive on the main thread; callbacks leave through the bridge's
// DeliverCallback, so they reach the game on a later frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/analytics_log.hpp"
#include "platform/desktop_settings.hpp"
#include "platform/native_bridge.hpp"

namespace platform {

class DesktopNativeLibrary : public NativeLibrary {
public:
    using Sender = std::function<void(std::string message)>;

    // `send` delivers a callback text (default: NativeBridge::DeliverCallback).
    explicit DesktopNativeLibrary(DesktopLibrarySettings settings, Sender send = {});

    std::string CallStatic(const std::string& bridgeClass, const std::string& method,
                           const NativeArgs& args) override;

    // Starts what a library does on its own after start-up: finding the
    // advertising id and the install's attribution. Call once the engine runs.
    void Start();
    // The conversion-data callback text for the attribution setting.
    std::string ConversionDataMessage() const;
    // The impression record sent with a rewarded video of `tag`.
    std::string ImpressionData(int tag) const;

    const DesktopLibrarySettings& Settings() const { return m_settings; }
    AnalyticsLog& Analytics() { return m_analytics; }
    const std::string& Clipboard() const { return m_clipboard; }

private:
    std::string Answer(int code, const std::string& param);
    void Act(int code, const std::string& param);
    void PlayAdvert(bool rewarded, int tag);
    void OpenMail(const std::string& param);
    void OpenStore(const std::string& packageName);
    void SetClipboard(const std::string& text);
    bool AdvertReady() const { return m_settings.ads != AdsMode::none; }
    const std::string& DeviceId();

    DesktopLibrarySettings m_settings;
    Sender m_send;
    AnalyticsLog m_analytics;
    std::string m_deviceId;
    // Filled by the engine's answer, which may come after this library is gone.
    std::shared_ptr<std::string> m_advertisingId = std::make_shared<std::string>();
    bool m_advertisingIdAsked = false;
    std::string m_rewardUnitId;
    std::string m_interstitialUnitId;
    std::string m_clipboard;
};

}  // namespace platform
