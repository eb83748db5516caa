#include "app/settings.hpp"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/json.hpp"
#include "common/paths.hpp"
#include "platform/desktop_settings.hpp"

namespace app {
namespace {

// A key listed here needs a branch in Field too, since the loader rejects file keys that Field
// does not know. A null flag marks a setting that can only come from the file. Some help texts
// quote the defaults in Settings, such as 5 seconds, and have to change with them.
constexpr SettingKey kKeys[] = {
    {"game_backend_url", "--game-backend", "game backend base address (empty: bundled backend)", false},
    {"signing_key", nullptr, "URL-signing key, 32 letters and digits (file only)", true},
    {"signing_key_file", "--signing-key-file", "file holding the URL-signing key", false},
    {"general_backend_url", "--general-backend", "general backend base address", false},
    {"backend_config", "--backend-config", "configuration file of the bundled backend (empty: the built-in one)", false},
    {"push_app_id", "--push-app-id", "push application id (a UUID)", false},
    {"native_object_name", "--native-object", "name of the native library's scene object", false},
    {"bridge_class_name", "--bridge-class", "native bridge class name", false},
    {"support_mail", "--support-mail", "support mail address", false},
    {"terms_url", "--terms-url", "terms page address", false},
    {"privacy_url", "--privacy-url", "privacy page address", false},
    {"store_url", "--store-url", "store page address", false},
    {"ads", "--ads", "desktop adverts: ask, watch, skip or none", false},
    {"advert_seconds", "--advert-seconds", "length of a desktop advert in seconds (5)", false},
    {"advert_revenue", "--advert-revenue", "dollars a paid-out desktop advert reports (0.002)", false},
    {"attribution", "--attribution", "install attribution: organic or non-organic:SOURCE", false},
    {"package_name", "--package-name", "the game's package name (com.vexel.bubbles)", false},
};

// Returns a pointer into s, so it is good only while s lives. Names match exactly, case included;
// nullptr means the key is unknown.
std::string* Field(Settings& s, std::string_view key) {
    if (key == "game_backend_url") return &s.gameBackendUrl;
    if (key == "signing_key") return &s.signingKey;
    if (key == "signing_key_file") return &s.signingKeyFile;
    if (key == "general_backend_url") return &s.generalBackendUrl;
    if (key == "backend_config") return &s.backendConfig;
    if (key == "push_app_id") return &s.pushAppId;
    if (key == "native_object_name") return &s.nativeObjectName;
    if (key == "bridge_class_name") return &s.bridgeClassName;
    if (key == "support_mail") return &s.supportMail;
    if (key == "terms_url") return &s.termsUrl;
    if (key == "privacy_url") return &s.privacyUrl;
    if (key == "store_url") return &s.storeUrl;
    if (key == "ads") return &s.ads;
    if (key == "advert_seconds") return &s.advertSeconds;
    if (key == "advert_revenue") return &s.advertRevenue;
    if (key == "attribution") return &s.attribution;
    if (key == "package_name") return &s.packageName;
    return nullptr;
}

// The desktop library's settings must be values it can use.
// Returns "" or the message; `key` names the offending key.
std::string CheckDesktopLibrary(const Settings& s, std::string& key) {
    // These locals only receive the parsers' output and are then dropped; Settings keeps the
    // strings as written.
    platform::AdsMode mode;
    float seconds = 0;
    double revenue = 0;
    bool organic = true;
    std::string source;
    // Set before each test, so that on an early return it names the setting at fault. After
    // success it still holds the last key tried, so callers look at the message first.
    key = "ads";
    // An empty value is accepted because DesktopPlatformFor then picks the mode itself.
    if (!s.ads.empty() && !platform::ParseAdsMode(s.ads, mode))
        return "key \"ads\" must be ask, watch, skip or none, not \"" + s.ads + "\"";
    key = "advert_seconds";
    if (!platform::ParseAdvertSeconds(s.advertSeconds, seconds))
        return "key \"advert_seconds\" must be a number of seconds above 0 and at most 600, not \"" +
               s.advertSeconds + "\"";
    key = "advert_revenue";
    if (!platform::ParseAdvertRevenue(s.advertRevenue, revenue))
        return "key \"advert_revenue\" must be a number of dollars from 0 to below 1000, not \"" +
               s.advertRevenue + "\"";
    key = "attribution";
    if (!platform::ParseAttribution(s.attribution, organic, source))
        return "key \"attribution\" must be organic or non-organic:SOURCE, not \"" + s.attribution + "\"";
    key = "package_name";
    if (s.packageName.empty()) return "key \"package_name\" must not be empty";
    return "";
}

bool ValidKey(const std::string& key) {
    if (key.size() != 32) return false;
    // The unsigned char matters: isalnum is undefined for the negative values a plain char can
    // hold.
    for (unsigned char c : key)
        if (!std::isalnum(c)) return false;
    return true;
}

// Lets a key file end in a newline: 32 characters plus "\n" would otherwise count as 33 and fail
// ValidKey.
std::string Trim(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}


}  // namespace

const SettingKey* SettingKeys(std::size_t& count) {
    count = std::size(kKeys);
    return kKeys;
}

std::string DefaultSettingsPath() {
    // An empty variable counts as unset; otherwise the path would start at the root directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/vexel-bubbles/settings.json";
    const char* home = std::getenv("HOME");
    // With neither variable set, the path is relative to the working directory:
    // ./.config/vexel-bubbles/settings.json.
    return std::string(home && *home ? home : ".") + "/.config/vexel-bubbles/settings.json";
}

platform::DesktopPlatformSettings DesktopPlatformFor(const Settings& s, bool headless) {
    platform::DesktopPlatformSettings out;
    auto& lib = out.library;
    // The default goes in first and is replaced only if ads is set: headless with empty ads gives
    // watch, headless with "skip" gives skip.
    lib.ads = headless ? platform::AdsMode::watch : platform::AdsMode::ask;
    if (!s.ads.empty()) platform::ParseAdsMode(s.ads, lib.ads);
    platform::ParseAdvertSeconds(s.advertSeconds, lib.advertSeconds);
    platform::ParseAdvertRevenue(s.advertRevenue, lib.advertRevenue);
    platform::ParseAttribution(s.attribution, lib.organic, lib.mediaSource);
    lib.packageName = s.packageName;
    lib.storeUrl = s.storeUrl;
    out.bridgeClassName = s.bridgeClassName;
    out.pushAppId = s.pushAppId;
    return out;
}

// The key file's path and the terms, privacy and store addresses are left out. After LoadSettings,
// "set" also covers a key read from the key file.
std::string Settings::Describe() const {
    auto show = [](const std::string& v) { return v.empty() ? std::string("(none)") : v; };
    std::ostringstream out;
    out << "game backend: " << (gameBackendUrl.empty() ? "bundled, on loopback" : gameBackendUrl)
        << "; signing key: " << (signingKey.empty() ? "not set" : "set")
        << "; general backend: "
        << (generalBackendUrl.empty() ? "bundled, on loopback" : generalBackendUrl)
        << "; bundled backend configuration: " << (backendConfig.empty() ? "built-in" : backendConfig)
        << "; push app id: " << show(pushAppId) << "; native object: " << nativeObjectName
        << "; bridge class: " << bridgeClassName << "; support mail: " << supportMail
        << "; ads: " << (ads.empty() ? "default" : ads) << ", " << advertSeconds << " s, revenue "
        << advertRevenue << "; attribution: " << attribution << "; package: " << packageName;
    return out.str();
}

bool LoadSettings(const std::string& explicitFile, const SettingsOverrides& overrides,
                  Settings& out, std::string& error) {
    const std::string path = explicitFile.empty() ? DefaultSettingsPath() : explicitFile;
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (!exists && !explicitFile.empty()) {
        error = path + ": settings file not found";
        return false;
    }
    if (exists) {
        std::string text;
        if (!common::ReadWholeFile(path, text)) {
            error = path + ": cannot read the settings file";
            return false;
        }
        common::Json doc;
        std::string why;
        if (!common::TryParseJson(text, doc, &why)) {
            error = path + ": not valid JSON (" + why + ")";
            return false;
        }
        if (!doc.is_object()) {
            error = path + ": the settings file must hold one JSON object";
            return false;
        }
        for (const auto& [key, value] : doc.items()) {
            std::string* field = Field(out, key);
            if (!field) {
                error = path + ": unknown key \"" + key + "\"";
                return false;
            }
            if (!value.is_string()) {
                error = path + ": key \"" + key + "\" must be a string, not " +
                        std::string(value.type_name());
                return false;
            }
            *field = value.get<std::string>();
        }
    }
    for (const auto& [key, value] : overrides) {
        if (std::string* field = Field(out, key)) *field = value;
    }
    std::string badKey;
    if (const std::string why = CheckDesktopLibrary(out, badKey); !why.empty()) {
        error = (overrides.count(badKey) ? std::string("command line") : path) + ": " + why;
        return false;
    }
    if (!out.signingKeyFile.empty()) {
        std::string text;
        if (!common::ReadWholeFile(out.signingKeyFile, text)) {
            error = out.signingKeyFile + ": cannot read the signing key file";
            return false;
        }
        out.signingKey = Trim(text);
    }
    if (!out.signingKey.empty() && !ValidKey(out.signingKey)) {
        // Never echo the key itself.
        error = (out.signingKeyFile.empty() ? path : out.signingKeyFile) +
                ": key \"signing_key\" must be 32 ASCII letters and digits";
        return false;
    }
    return true;
}

}  // namespace app
