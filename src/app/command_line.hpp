// The game's command line. Every flag the game accepts is parsed here, once;
// deployment settings given as flags override the settings file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.hpp"

namespace app {

struct ScreenshotRequest {
    int frame = 0;
    std::string file;
};

struct CommandLine {
    bool help = false;
    bool version = false;

    std::string settingsFile;         // --settings
    std::string dataDir;              // --data-dir
    std::string logLevel = "info";    // --log-level
    std::string assetsDir;            // --assets-dir (extra asset root, searched first)

    bool headless = false;            // --headless
    bool offline = false;             // --offline
    std::string scene;                // --scene NAME
    std::optional<std::uint64_t> seed;  // --seed S
    int frames = -1;                  // --frames N (headless: required; windowed: optional)
    std::string inputFile;            // --input FILE.json
    std::vector<ScreenshotRequest> screenshots;  // --screenshot FRAME:FILE.png (repeatable)
    std::string traceFile;            // --trace FILE
    int keepServingSeconds = 0;       // --keep-serving S (headless: the bundled backend outlives the last frame)
    std::string renderer;             // --renderer software|accelerated
    bool fixedStep = false;           // --fixed-step (windowed frames of exactly 1/60 s)
    int windowWidth = 0;              // --window WxH; 0: the largest that fits the display
    int windowHeight = 0;
    std::string statsFile;            // --stats FILE (per-frame CPU figures, written at exit)

    SettingsOverrides settings;       // deployment settings given as flags
};

// Parses argv. On a bad command line returns false and sets `error` to a
// message that names the flag.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error);

std::string UsageText();

}  // namespace app
