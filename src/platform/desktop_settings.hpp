// What the desktop stand-in for the native library is told by the
// deployment settings: how adverts behave, what each paid-out video earns,
// how the install is attributed, and the package and store addresses.
#pragma once

#include <string>

namespace platform {

// "ask": the player watches or closes the advert; "watch": it completes
// after its length; "skip": it is closed early; "none": no advert is ready.
enum class AdsMode { ask, watch, skip, none };

struct DesktopLibrarySettings {
    AdsMode ads = AdsMode::ask;
    float advertSeconds = 5;
    double advertRevenue = 0.002;
    // Attribution: organic, or paid with the media source that brought it.
    bool organic = true;
    std::string mediaSource;
    std::string packageName = "com.vexel.bubbles";
    std::string storeUrl;
    // Seconds after start-up at which the attribution and the advertising
    // id become known (a real library needs a moment for both).
    float attributionDelay = 1.5f;
};

// Parsers for the setting texts; false for a text they do not take.
bool ParseAdsMode(const std::string& text, AdsMode& out);
const char* AdsModeName(AdsMode mode);
// "organic" or "non-organic:SOURCE" (SOURCE not empty).
bool ParseAttribution(const std::string& text, bool& organic, std::string& mediaSource);
// A length in seconds, above 0 and at most 600.
bool ParseAdvertSeconds(const std::string& text, float& out);
// A revenue in dollars, 0 or more and below 1000.
bool ParseAdvertRevenue(const std::string& text, double& out);

}  // namespace platform
