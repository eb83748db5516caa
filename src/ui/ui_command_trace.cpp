/*
 * Installs itself as the registry's observer and writes a JSON line for each command sent while
 * the file is open. The registry has one observer slot, so Open replaces whatever observer was
 * there.
 */
#include "ui/ui_command_trace.hpp"

#include "common/json.hpp"
#include "common/log.hpp"
#include "engine/core/time.hpp"
#include "ui/ui_command_registry.hpp"

namespace ui {

namespace {
std::unique_ptr<std::ofstream>& File() {
    static std::unique_ptr<std::ofstream> file;
    return file;
}
}  // namespace

bool UICommandTrace::Open(const std::string& path) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::trunc);
    if (!*file) {
        common::LogError("cannot open the trace file " + path);
        return false;
    }
    // Swapped in only after a good open, so a failed Open leaves a running trace as it was.
    File() = std::move(file);
    UICommandRegistry::SetObserver([](UICommands cmd) {
        auto& out = File();
        if (!out) return;
        common::Json line;
        line["frame"] = engine::Time::FrameCount();
        line["uicmd"] = static_cast<int>(cmd);
        line["name"] = std::string(UICommandName(cmd));
        *out << line.dump() << '\n' << std::flush;
    });
    return true;
}

void UICommandTrace::Close() {
    // The observer goes first, then the file, whose destructor closes it.
    UICommandRegistry::SetObserver({});
    File().reset();
}

}  // namespace ui
