#include "app/command_line.hpp"

#include <charconv>
#include <sstream>

namespace app {
namespace {

// Succeeds only when the whole text is one number: "12x" stops at the x and fails the end check,
// empty text and values outside long long give an error code, and a leading plus or space is
// refused.
bool ParseInt(std::string_view text, long long& out) {
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

}  // namespace

std::string UsageText() {
    std::ostringstream out;
    out << "Usage: vexel-bubbles [OPTIONS]\n"
           "\n"
           "Vexel Bubbles: aim, bounce and pop your way up an endless board of bubbles.\n"
           "\n"
           "General:\n"
           "  --help                      show this text and exit\n"
           "  --version                   show the version and exit\n"
           "  --settings FILE             deployment settings (default: "
        << DefaultSettingsPath()
        << ")\n"
           "  --data-dir DIR              folder for preferences, reports and the log\n"
           "  --log-level LEVEL           info, warning or error (default: info)\n"
           "  --assets-dir DIR            extra asset folder, searched before the bundled one\n"
           "\n"
           "Play:\n"
           "  --offline                   play the endless board without any backend\n"
           "  --scene NAME                open the scene NAME from assets/Scenes\n"
           "  --renderer KIND             software or accelerated (default: accelerated when a GPU is behind it)\n"
           "  --stats FILE                write CPU per frame (median, p90, p99, max), frames per second\n"
           "                              and peak memory to FILE at exit\n"
           "  --window WxH                open the window at that size (default: the largest 9:16\n"
           "                              window that fits the display; the game keeps its shape\n"
           "                              in any size, with bars beside it)\n"
           "  --fixed-step                in a window too, step every frame by exactly 1/60 s, so a\n"
           "                              touch script replays the same game (benchmarks)\n"
           "\n"
           "Headless runs (no window, no audio device):\n"
           "  --headless                  run without a window\n"
           "  --seed S                    seed the shared random generator\n"
           "  --frames N                  run N frames of 1/60 s, then exit (in a window too)\n"
           "  --input FILE.json           touch script: [{\"frame\":N,\"touch\":\"down\",\"x\":X,\"y\":Y}]\n"
           "                              (or {\"frame\":N,\"key\":\"back\"}: Escape, the back button)\n"
           "  --screenshot FRAME:FILE     write frame FRAME as a 1080 x 1920 PNG (repeatable)\n"
           "  --trace FILE                write board events and UI commands, one JSON per line\n"
           "  --keep-serving S            after the last frame, keep the bundled backend serving (its\n"
           "                              cash-out page, for a browser) for up to S seconds, or until\n"
           "                              SIGINT or SIGTERM\n"
           "\n"
           "Deployment settings (override the settings file):\n";
    std::size_t count = 0;
    const SettingKey* keys = SettingKeys(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!keys[i].flag) continue;
        std::string left = std::string("  ") + keys[i].flag + " VALUE";
        left.resize(std::max<std::size_t>(left.size() + 1, 30), ' ');
        out << left << keys[i].help << "\n";
    }
    return out.str();
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error) {
    std::size_t keyCount = 0;
    const SettingKey* keys = SettingKeys(keyCount);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string& dest) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            dest = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") out.help = true;
        else if (arg == "--version") out.version = true;
        else if (arg == "--headless") out.headless = true;
        else if (arg == "--offline") out.offline = true;
        else if (arg == "--fixed-step") out.fixedStep = true;
        else if (arg == "--settings") { if (!value(out.settingsFile)) return false; }
        else if (arg == "--data-dir") { if (!value(out.dataDir)) return false; }
        else if (arg == "--assets-dir") { if (!value(out.assetsDir)) return false; }
        else if (arg == "--scene") { if (!value(out.scene)) return false; }
        else if (arg == "--input") { if (!value(out.inputFile)) return false; }
        else if (arg == "--trace") { if (!value(out.traceFile)) return false; }
        else if (arg == "--stats") { if (!value(out.statsFile)) return false; }
        else if (arg == "--log-level") {
            if (!value(out.logLevel)) return false;
            if (out.logLevel != "info" && out.logLevel != "warning" && out.logLevel != "error") {
                error = "--log-level must be info, warning or error, not \"" + out.logLevel + "\"";
                return false;
            }
        } else if (arg == "--renderer") {
            if (!value(out.renderer)) return false;
            if (out.renderer != "software" && out.renderer != "accelerated") {
                error = "--renderer must be software or accelerated, not \"" + out.renderer + "\"";
                return false;
            }
        } else if (arg == "--window") {
            if (!value(text)) return false;
            const auto x = text.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(std::string_view(text).substr(0, x), w) ||
                !ParseInt(std::string_view(text).substr(x + 1), h) || w < 90 || h < 160 || w > 16384 || h > 16384) {
                error = "--window needs WIDTHxHEIGHT in pixels, from 90x160 to 16384x16384, not \"" + text + "\"";
                return false;
            }
            out.windowWidth = static_cast<int>(w);
            out.windowHeight = static_cast<int>(h);
        } else if (arg == "--seed") {
            if (!value(text)) return false;
            long long seed = 0;
            if (!ParseInt(text, seed)) {
                error = "--seed needs a whole number, not \"" + text + "\"";
                return false;
            }
            out.seed = static_cast<std::uint64_t>(seed);
        } else if (arg == "--frames") {
            if (!value(text)) return false;
            long long frames = 0;
            if (!ParseInt(text, frames) || frames < 0 || frames > 100000000) {
                error = "--frames needs a whole number of frames, not \"" + text + "\"";
                return false;
            }
            out.frames = static_cast<int>(frames);
        } else if (arg == "--keep-serving") {
            if (!value(text)) return false;
            long long seconds = 0;
            if (!ParseInt(text, seconds) || seconds < 1 || seconds > 3600) {
                error = "--keep-serving needs a whole number of seconds from 1 to 3600, not \"" + text + "\"";
                return false;
            }
            out.keepServingSeconds = static_cast<int>(seconds);
        } else if (arg == "--screenshot") {
            if (!value(text)) return false;
            const auto colon = text.find(':');
            long long frame = 0;
            if (colon == std::string::npos || colon + 1 >= text.size() ||
                !ParseInt(std::string_view(text).substr(0, colon), frame) || frame < 0) {
                error = "--screenshot needs FRAME:FILE.png, not \"" + text + "\"";
                return false;
            }
            out.screenshots.push_back({static_cast<int>(frame), text.substr(colon + 1)});
        } else {
            bool matched = false;
            for (std::size_t k = 0; k < keyCount && !matched; ++k) {
                if (keys[k].flag && arg == keys[k].flag) {
                    if (!value(text)) return false;
                    out.settings[keys[k].key] = text;
                    matched = true;
                }
            }
            if (!matched) {
                error = "unknown option \"" + std::string(arg) + "\" (see --help)";
                return false;
            }
        }
    }
    if (out.headless && out.frames < 0 && !out.help && !out.version) {
        error = "--headless needs --frames N";
        return false;
    }
    if (out.keepServingSeconds > 0 && !out.headless) {
        error = "--keep-serving is for headless runs (--headless); a window keeps the backend until it closes";
        return false;
    }
    return true;
}

}  // namespace app
