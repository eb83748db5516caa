/*
 * Turns the deployment settings' texts into typed values. Each parser returns false for a text it
 * refuses and leaves its outputs alone in that case, so a default set beforehand survives. The two
 * number parsers share ParseNumber and add their own range.
 */
#include "platform/desktop_settings.hpp"

#include <charconv>
#include <cmath>

namespace platform {
namespace {

// The whole text must be one number: "5s" fails because the parse stops before the end. from_chars
// also reads "inf" and "nan", which the isfinite test turns away.
bool ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

bool ParseAdsMode(const std::string& text, AdsMode& out) {
    for (AdsMode m : {AdsMode::ask, AdsMode::watch, AdsMode::skip, AdsMode::none}) {
        if (text == AdsModeName(m)) {
            out = m;
            return true;
        }
    }
    return false;
}

const char* AdsModeName(AdsMode mode) {
    switch (mode) {
        case AdsMode::ask: return "ask";
        case AdsMode::watch: return "watch";
        case AdsMode::skip: return "skip";
        case AdsMode::none: return "none";
    }
    return "ask";
}

bool ParseAttribution(const std::string& text, bool& organic, std::string& mediaSource) {
    if (text == "organic") {
        organic = true;
        mediaSource.clear();
        return true;
    }
    constexpr std::string_view paid = "non-organic:";
    // The strict size test refuses a bare "non-organic:"; "non-organic:abc" gives the source
    // "abc".
    if (text.size() > paid.size() && text.compare(0, paid.size(), paid) == 0) {
        organic = false;
        mediaSource = text.substr(paid.size());
        return true;
    }
    return false;
}

bool ParseAdvertSeconds(const std::string& text, float& out) {
    double v = 0;
    // "600" passes, "0" and "600.5" do not.
    if (!ParseNumber(text, v) || v <= 0 || v > 600) return false;
    out = static_cast<float>(v);
    return true;
}

bool ParseAdvertRevenue(const std::string& text, double& out) {
    double v = 0;
    if (!ParseNumber(text, v) || v < 0 || v >= 1000) return false;
    out = v;
    return true;
}

}  // namespace platform
