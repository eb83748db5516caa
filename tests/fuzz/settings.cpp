// The settings file: read or refused naming the file, never a crash.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/settings.hpp"
#include "fuzz_support.hpp"

namespace {
// Never destroyed, so the clean-up at exit can still read it.
const std::string& File() {
    static const std::string* path = [] {
        auto* made = new std::string(fuzz::ScratchFolder("settings") + "/settings.json");
        std::atexit([] {
            std::remove(File().c_str());
            ::rmdir(std::filesystem::path(File()).parent_path().c_str());
        });
        return made;
    }();
    return *path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    fuzz::Quiet();
    std::string_view text = fuzz::Text(data, size);
    // A key file would be read from anywhere; keep to the settings file itself.
    if (text.find("signing_key_file") != std::string_view::npos) return 0;
    std::ofstream(File(), std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
    app::Settings settings;
    std::string error;
    if (!app::LoadSettings(File(), {}, settings, error))
        fuzz::Require(error.rfind(File(), 0) == 0, "the error names the file");
    return 0;
}
