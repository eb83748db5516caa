// vexel-bubbles: parses the command line and settings, opens the log in the
// data folder and hands over to the frame loop.
#include <cstdio>
#include <string>

#include "app/command_line.hpp"
#include "app/game_components.hpp"
#include "app/data_folder.hpp"
#include "app/log_file.hpp"
#include "app/run.hpp"
#include "app/settings.hpp"
#include "common/log.hpp"
#include "common/paths.hpp"
#include "engine/core/quit_signals.hpp"
#include "engine/preferences.hpp"
#include "platform/application_scene.hpp"
#include "platform/desktop_platform.hpp"

int main(int argc, char** argv) {
    app::CommandLine cmd;
    std::string error;
    if (!app::ParseCommandLine(argc, argv, cmd, error)) {
        std::fprintf(stderr, "vexel-bubbles: %s\n", error.c_str());
        return 2;
    }
    if (cmd.help) {
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    }
    if (cmd.version) {
        std::printf("vexel-bubbles %s\n", VEXEL_VERSION);
        return 0;
    }

    common::LogLevel level = common::LogLevel::Info;
    common::ParseLogLevel(cmd.logLevel, level);
    common::Log::SetMinLevel(level);

    app::Settings settings;
    if (!app::LoadSettings(cmd.settingsFile, cmd.settings, settings, error)) {
        std::fprintf(stderr, "vexel-bubbles: %s\n", error.c_str());
        return 2;
    }

    if (!cmd.dataDir.empty()) common::Paths::SetDataDir(cmd.dataDir);
    if (!cmd.assetsDir.empty()) {
        auto roots = common::Paths::AssetRoots();
        roots.insert(roots.begin(), cmd.assetsDir);
        common::Paths::SetAssetRoots(roots);
    }
    app::RestrictDataFolder(common::Paths::DataDir());
    const std::string logPath = common::Paths::DataDir() + "/vexel-bubbles.log";
    if (!app::OpenRotatingLog(logPath))
        common::LogWarning("cannot open the log file " + logPath);

    common::LogInfo(std::string("vexel-bubbles ") + VEXEL_VERSION + " starting; data folder " +
                    common::Paths::DataDir());
    common::LogInfo("settings: " + settings.Describe());

    // The game's own starts ("game", and "offline" for --offline) for the run loop.
    app::InstallGameStart();
    platform::QzApplication::SetLibraryObjectName(settings.nativeObjectName);
    platform::InstallDesktopPlatform(app::DesktopPlatformFor(settings, cmd.headless));
    engine::InstallQuitSignals();
    const int status = app::Run(cmd, settings);
    // Whatever was stored while the engine shut down.
    engine::Preferences::SaveIfDirty();
    app::CloseRotatingLog();
    return status;
}
