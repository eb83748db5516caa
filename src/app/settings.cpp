#include "app/settings.hpp"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/json.hpp"

namespace app {
namespace {

constexpr SettingKey kKeys[] = {
    {"game_backend_url", "--game-backend", "game backend base address (empty: bundled backend)", false},
    {"signing_key", nullptr, "URL-signing key, 32 letters and digits (file only)", true},
    {"signing_key_file", "--signing-key-file", "file holding the URL-signing key", false},
    {"general_backend_url", "--general-backend", "general backend base address", false},
    {"push_app_id", "--push-app-id", "push application id (a UUID)", false},
    {"native_object_name", "--native-object", "name of the native library's scene object", false},
    {"bridge_class_name", "--bridge-class", "native bridge class name", false},
    {"support_mail", "--support-mail", "support mail address", false},
    {"terms_url", "--terms-url", "terms page address", false},
    {"privacy_url", "--privacy-url", "privacy page address", false},
    {"store_url", "--store-url", "store page address", false},
};

std::string* Field(Settings& s, std::string_view key) {
    if (key == "game_backend_url") return &s.gameBackendUrl;
    if (key == "signing_key") return &s.signingKey;
    if (key == "signing_key_file") return &s.signingKeyFile;
    if (key == "general_backend_url") return &s.generalBackendUrl;
    if (key == "push_app_id") return &s.pushAppId;
    if (key == "native_object_name") return &s.nativeObjectName;
    if (key == "bridge_class_name") return &s.bridgeClassName;
    if (key == "support_mail") return &s.supportMail;
    if (key == "terms_url") return &s.termsUrl;
    if (key == "privacy_url") return &s.privacyUrl;
    if (key == "store_url") return &s.storeUrl;
    return nullptr;
}

bool ValidKey(const std::string& key) {
    if (key.size() != 32) return false;
    for (unsigned char c : key)
        if (!std::isalnum(c)) return false;
    return true;
}

std::string Trim(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

const SettingKey* SettingKeys(std::size_t& count) {
    count = std::size(kKeys);
    return kKeys;
}

std::string DefaultSettingsPath() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/vexel-bubbles/settings.json";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/vexel-bubbles/settings.json";
}

std::string Settings::Describe() const {
    auto show = [](const std::string& v) { return v.empty() ? std::string("(none)") : v; };
    std::ostringstream out;
    out << "game backend: " << (gameBackendUrl.empty() ? "bundled, on loopback" : gameBackendUrl)
        << "; signing key: " << (signingKey.empty() ? "not set" : "set")
        << "; general backend: "
        << (generalBackendUrl.empty() ? "bundled, on loopback" : generalBackendUrl)
        << "; push app id: " << show(pushAppId) << "; native object: " << nativeObjectName
        << "; bridge class: " << bridgeClassName << "; support mail: " << supportMail;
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
        if (!ReadFile(path, text)) {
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
    if (!out.signingKeyFile.empty()) {
        std::string text;
        if (!ReadFile(out.signingKeyFile, text)) {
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
