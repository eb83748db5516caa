/*
 * Detects when accelerated drawing would really run on the CPU, from the renderer's reported names
 * or from the device nodes present.
 */
#include "engine/core/renderer_choice.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace engine {

std::string SoftwareRendererReason(const RendererProbe& probe) {
    if (probe.softwareFlag || probe.sdlName == "software")
        return "the accelerated renderer is SDL's software renderer (no GPU)";
    // Lower-cased for matching only; the message quotes the name as reported.
    std::string gl = probe.glRenderer;
    std::transform(gl.begin(), gl.end(), gl.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* emulated : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (gl.find(emulated) != std::string::npos)
            return "the accelerated renderer runs on a GL emulated on the CPU (" + probe.glRenderer + ")";
    return "";
}

bool HasGpuDevice(const std::string& devRoot) {
    std::error_code ec;
    if (std::filesystem::exists(devRoot + "/nvidia0", ec)) return true;
    // With the error code, a missing dri directory gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(devRoot + "/dri", ec)) {
        const std::string name = entry.path().filename().string();
        // Matches names such as card0 and renderD128, but not by-path.
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return false;
}

}  // namespace engine
