#include "app/run.hpp"

#include "common/log.hpp"

namespace app {

int Run(const CommandLine& commandLine, const Settings&) {
    common::LogInfo("the engine is not built yet; nothing to run");
    return commandLine.headless ? 0 : 0;
}

}  // namespace app
