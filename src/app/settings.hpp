// Deployment settings: addresses, identifiers and the URL-signing key. They
// come from a JSON settings file (--settings FILE, else
// $XDG_CONFIG_HOME/vexel-bubbles/settings.json) and from flags, which win.
// The signing key is a secret: it is never logged or printed; Describe()
// says only whether it is set.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/desktop_platform.hpp"

namespace app {

struct Settings {
    std::string gameBackendUrl;     // "game_backend_url"; empty: start the bundled backend
    std::string signingKey;         // "signing_key" (32 letters and digits)
    std::string signingKeyFile;     // "signing_key_file": a file that holds the key
    std::string generalBackendUrl;  // "general_backend_url"
    std::string backendConfig;      // "backend_config": the bundled backend's configuration file; empty: built-in
    std::string pushAppId;          // "push_app_id" (a UUID)
    std::string nativeObjectName = "VexelNative";          // "native_object_name"
    std::string bridgeClassName = "com.vexel.bubbles.Bridge";  // "bridge_class_name"
    std::string supportMail = "support@vexel-bubbles.example";  // "support_mail"
    std::string termsUrl = "https://vexel-bubbles.example/terms";      // "terms_url"
    std::string privacyUrl = "https://vexel-bubbles.example/privacy";  // "privacy_url"
    std::string storeUrl = "https://vexel-bubbles.example/store";      // "store_url"
    // The desktop stand-in for the native library.
    std::string ads;                      // "ads": ask | watch | skip | none; empty: ask in a window, watch headless
    std::string advertSeconds = "5";      // "advert_seconds": an advert's length
    std::string advertRevenue = "0.002";  // "advert_revenue": dollars each paid-out video reports
    std::string attribution = "organic";  // "attribution": organic | non-organic:SOURCE
    std::string packageName = "com.vexel.bubbles";  // "package_name"

    // Lines for the start-up log; the key shows as "set" or "not set".
    std::string Describe() const;
};

// Flag values, by settings-file key; set only for flags that were given.
using SettingsOverrides = std::map<std::string, std::string>;

// Every key of the settings file with its flag name.
struct SettingKey {
    const char* key;
    const char* flag;
    const char* help;
    bool secret;
};
const SettingKey* SettingKeys(std::size_t& count);

std::string DefaultSettingsPath();

// The desktop stand-ins' settings (checked by LoadSettings); the adverts
// default to "watch" headless and "ask" in a window.
platform::DesktopPlatformSettings DesktopPlatformFor(const Settings& settings, bool headless);

// Reads the file (a missing default file is fine; a missing --settings file is
// not), applies the overrides and loads the key file. On failure returns false
// and `error` names the file, the key and the expected type.
bool LoadSettings(const std::string& explicitFile, const SettingsOverrides& overrides,
                  Settings& out, std::string& error);

}  // namespace app
