// What the desktop says about itself when the game asks the native library:
// language and time zone from the environment, the OS and machine, whether
// a network is up. Each answer is a short text, never empty.
#pragma once

#include <string>

namespace platform {

// "en_US" from LC_ALL / LC_MESSAGES / LANG ("en" when they say C or nothing).
std::string DesktopLanguage();
// "Europe/Berlin" from TZ, /etc/timezone or /etc/localtime; else "UTC".
std::string DesktopTimeZone();
// The kernel release ("6.1.0-18-amd64").
std::string DesktopSystemVersion();
// "Linux 6.1.0-18-amd64; x86_64; video x11" (the SDL video driver, or
// "none" without a window).
std::string DesktopDeviceInfo();
// True when an interface other than loopback is up and has an address.
bool DesktopNetworkAvailable();

// The same texts from given inputs (tests).
std::string LanguageFromLocale(const std::string& locale);

}  // namespace platform
