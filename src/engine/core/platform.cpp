#include "engine/core/platform.hpp"

#include "engine/core/headless_platform.hpp"
#include "engine/engine.hpp"

namespace engine {

std::unique_ptr<Platform> CreateSdlPlatform(const EngineConfig& config);

std::unique_ptr<Platform> CreatePlatform(const EngineConfig& config) {
    if (config.headless) return std::make_unique<HeadlessPlatform>();
    return CreateSdlPlatform(config);
}

}  // namespace engine
