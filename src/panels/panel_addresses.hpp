// The pages and the mail address the panels open: settings of the
// deployment, filled from the settings file at start-up (defaults are the
// settings' own).
#pragma once

#include <string>

namespace panels {

struct PanelAddresses {
    static inline std::string supportMail = "support@vexel-bubbles.example";
    static inline std::string termsUrl = "https://vexel-bubbles.example/terms";
    static inline std::string privacyUrl = "https://vexel-bubbles.example/privacy";
    static inline std::string storeUrl = "https://vexel-bubbles.example/store";
};

// Percent-escapes what an address may not hold (spaces, line breaks, any
// byte outside the URI character set), leaving the URI's own marks alone.
std::string EscapeUri(const std::string& address);

}  // namespace panels
