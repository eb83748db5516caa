// Which renderer a window gets by default. An accelerated SDL renderer only
// pays off with a GPU behind it: on a GL emulated on the CPU (Mesa's llvmpipe,
// softpipe or swrast) or SDL's own software renderer every frame is drawn
// whole, through several copies, and costs many times what our software
// renderer spends on the few areas that changed.
#pragma once

#include <string>

namespace engine {

struct RendererProbe {
    std::string sdlName;      // SDL_RendererInfo::name: "opengl", "opengles2", "software"
    bool softwareFlag = false;  // SDL_RENDERER_SOFTWARE was set
    std::string glRenderer;   // glGetString(GL_RENDERER) when the renderer runs on GL
};

// Why the accelerated renderer should not be used, or "" when it is fine.
std::string SoftwareRendererReason(const RendererProbe& probe);

// True when the machine shows a GPU device under `devRoot` ("/dev": a DRM
// node in dri/, or NVIDIA's own nvidia0). Without one any GL is emulated on
// the CPU, so the default does not even try it: creating a GL context
// loads the emulator, which alone adds some 70 MB to the resident set.
bool HasGpuDevice(const std::string& devRoot = "/dev");

}  // namespace engine
