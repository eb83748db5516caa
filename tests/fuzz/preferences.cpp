// preferences.json as left by an older or broken copy of the game: read, or
// moved aside with defaults; what was read saves and reads back the same.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/preferences.hpp"
#include "fuzz_support.hpp"

namespace {
// Never destroyed, so the clean-up at exit can still read it.
const std::filesystem::path& Folder() {
    static const std::filesystem::path* folder = [] {
        auto* made = new std::filesystem::path(fuzz::ScratchFolder("prefs"));
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return made;
    }();
    return *folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    fuzz::Quiet();
    const std::string file = (Folder() / "preferences.json").string();
    const std::string_view text = fuzz::Text(data, size);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
    {
        engine::PreferenceStore store(file);
        if (store.HasKey("k")) {
            const int i = store.GetInt("k", 7);
            const std::string s = store.GetString("k", "-");
            fuzz::Require(store.Save(), "what was read saves");
            engine::PreferenceStore again(file);
            fuzz::Require(again.GetInt("k", 7) == i && again.GetString("k", "-") == s, "a saved entry reads back");
        }
    }
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(Folder(), ec)) std::filesystem::remove(e.path(), ec);
    return 0;
}
