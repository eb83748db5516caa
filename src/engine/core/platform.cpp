/*
 * Picks the headless or the SDL platform from the configuration and gives platforms that keep a
 * software canvas a shared way to copy out their frame.
 */
#include "engine/core/platform.hpp"

#include "engine/core/headless_platform.hpp"
#include "engine/engine.hpp"

namespace engine {

std::unique_ptr<Platform> CreateSdlPlatform(const EngineConfig& config);

// Without a canvas it returns false and leaves the outputs untouched.
bool Platform::ReadPixels(std::vector<std::uint32_t>& argb, int& width, int& height) {
    const SoftwareCanvas* canvas = Canvas();
    if (!canvas) return false;
    const auto pixels = canvas->Pixels();
    argb.assign(pixels.begin(), pixels.end());
    width = canvas->Width();
    height = canvas->Height();
    return true;
}

std::unique_ptr<Platform> CreatePlatform(const EngineConfig& config) {
    if (config.headless) return std::make_unique<HeadlessPlatform>();
    return CreateSdlPlatform(config);
}

}  // namespace engine
