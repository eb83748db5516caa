/*
 * Answers questions about the machine from the environment, system files, uname, SDL and the
 * interface list. The functions share no state and look afresh on each call, so a changed network
 * shows in the next answer. The text lookups try their sources in order and end in a fixed word
 * such as "UTC" or "unknown".
 */
#include "platform/desktop_device.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <SDL.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace platform {
namespace {

// Turns an unset variable into an empty string, as a std::string must not be built from a null
// pointer.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

std::string LanguageFromLocale(const std::string& locale) {
    // Drops charset and modifier: "de_DE.UTF-8@euro" gives "de_DE". Without either mark the search
    // yields npos and substr keeps the whole text.
    std::string lang = locale.substr(0, locale.find_first_of(".@"));
    if (lang.empty() || lang == "C" || lang == "POSIX") return "en";
    return lang;
}

std::string DesktopLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string v = Env(name);
        if (!v.empty()) return LanguageFromLocale(v);
    }
    return "en";
}

std::string DesktopTimeZone() {
    std::string tz = Env("TZ");
    // A leading colon is allowed in TZ, so ":Europe/Berlin" becomes "Europe/Berlin". An absolute
    // path is no zone name and falls through to the files.
    if (!tz.empty() && tz.front() == ':') tz.erase(0, 1);
    if (!tz.empty() && tz.front() != '/') return tz;
    std::ifstream file("/etc/timezone");
    std::string line;
    if (file && std::getline(file, line) && !line.empty()) return line;
    char target[PATH_MAX];
    // readlink adds no terminating zero, so the text is built from the returned length.
    const ssize_t n = ::readlink("/etc/localtime", target, sizeof target - 1);
    if (n > 0) {
        const std::string path(target, static_cast<std::size_t>(n));
        const std::string marker = "zoneinfo/";
        const auto at = path.find(marker);
        if (at != std::string::npos && at + marker.size() < path.size()) return path.substr(at + marker.size());
    }
    return "UTC";
}

std::string DesktopSystemVersion() {
    utsname u{};
    if (::uname(&u) != 0) return "unknown";
    return u.release;
}

std::string DesktopDeviceInfo() {
    utsname u{};
    std::string os = "unknown", machine = "unknown";
    if (::uname(&u) == 0) {
        os = std::string(u.sysname) + " " + u.release;
        machine = u.machine;
    }
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    return os + "; " + machine + "; video " + (driver ? driver : "none");
}

bool DesktopNetworkAvailable() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // An interface without an address is listed with a null ifa_addr, which must be skipped
        // before its family is read.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        const int family = a->ifa_addr->sa_family;
        up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && (family == AF_INET || family == AF_INET6);
    }
    ::freeifaddrs(list);
    return up;
}

}  // namespace platform
