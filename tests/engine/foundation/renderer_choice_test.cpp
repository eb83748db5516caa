/*
 * Checks two separate questions about the graphics hardware: whether a probed renderer draws in
 * software, and whether a device folder shows a GPU. The probes are written by hand and the folder
 * is a temporary one, so the answers do not depend on the machine running the tests.
 */
#include "engine/core/renderer_choice.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <stdlib.h>

namespace {

TEST(RendererChoice, EmulatedGlAndSdlSoftwareGiveAReasonARealGpuDoesNot) {
    struct Case {
        engine::RendererProbe probe;
        bool software;
    };
    // The Radeon's name contains "LLVM" just as llvmpipe's does, so that word alone must not count
    // as software. A true second field is enough by itself, even with no renderer name.
    const Case cases[] = {
        {{"opengl", false, "llvmpipe (LLVM 15.0.6, 256 bits)"}, true},
        {{"opengles2", false, "softpipe"}, true},
        {{"opengl", false, "Mesa X11 SWRast"}, true},
        {{"opengl", false, "Software Rasterizer"}, true},
        {{"software", false, ""}, true},
        {{"opengl", true, ""}, true},
        {{"opengl", false, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)"}, false},
        {{"opengles2", false, "Mali-G52"}, false},
        {{"opengl", false, ""}, false},  // unknown: trust the accelerated renderer
    };
    for (const Case& c : cases) {
        const std::string reason = engine::SoftwareRendererReason(c.probe);
        EXPECT_EQ(!reason.empty(), c.software) << c.probe.sdlName << " / " << c.probe.glRenderer;
        if (!c.probe.glRenderer.empty() && c.software) {
            EXPECT_NE(reason.find(c.probe.glRenderer), std::string::npos) << reason;  // the log says which
        }
    }
}

TEST(RendererChoice, AGpuDeviceIsADrmNodeOrNvidia) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexel-dev-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // mkdtemp replaces the X's inside the string, so the path can be taken from it only after the
    // call.
    const std::filesystem::path dev = pattern;
    std::filesystem::create_directories(dev / "dri");
    EXPECT_FALSE(engine::HasGpuDevice(dev.string()));
    std::ofstream(dev / "dri" / "by-path");
    EXPECT_FALSE(engine::HasGpuDevice(dev.string()));
    std::ofstream(dev / "dri" / "renderD128");
    EXPECT_TRUE(engine::HasGpuDevice(dev.string()));
    // Without the DRM node the answer goes back to no, so the yes below can come only from
    // nvidia0.
    std::filesystem::remove_all(dev / "dri");
    EXPECT_FALSE(engine::HasGpuDevice(dev.string()));
    std::ofstream(dev / "nvidia0");
    EXPECT_TRUE(engine::HasGpuDevice(dev.string()));
    std::filesystem::remove_all(dev);
}

}  // namespace
