// Files the engine reads from outside (preferences, input scripts, images)
// never crash it: each is refused with the file named, or read in linear time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/hostile_json.hpp"
#include "common/log.hpp"
#include "engine/input/input_script.hpp"
#include "engine/preferences.hpp"
#include "engine/resources/resources.hpp"

namespace fs = std::filesystem;
using engine::PreferenceStore;

namespace {

// The process id keeps runs at the same time apart, and clearing the folder first removes what an
// earlier run with the same id left behind.
std::string TempFolder(const std::string& name) {
    const auto dir = fs::temp_directory_path() / ("vexel-outside-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// The stream is a temporary that closes at the end of the statement, so the whole text is in the
// file before the next line reads it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Collects the log lines written while it lives.
class LogLines {
public:
    LogLines() {
        // The sink copies each message into a string, because a view need not outlive the call
        // that passed it.
        m_id = common::Log::AddSink([this](common::LogLevel, std::string_view m) { m_lines.emplace_back(m); });
    }
    // The sink holds a pointer to this object, so it has to be gone before the lines are
    // destroyed.
    ~LogLines() { common::Log::RemoveSink(m_id); }
    bool Has(const std::string& part) const {
        for (const auto& line : m_lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

private:
    int m_id = 0;
    std::vector<std::string> m_lines;
};

std::vector<std::string> UnreadablePreferences() {
    std::vector<std::string> docs = testing_support::HostileJson();
    // Well-formed JSON whose values no preference can hold.
    docs.push_back(R"({"version":1,"entries":{"a":{"type":"float","value":1e300}}})");
    // 4294967296 is 2^32 and would wrap to 0 if cut to 32 bits; the value after it is one below
    // the smallest int, -2147483648.
    docs.push_back(R"({"version":1,"entries":{"a":{"type":"int","value":4294967296}}})");
    docs.push_back(R"({"version":1,"entries":{"a":{"type":"int","value":-2147483649}}})");
    return docs;
}

TEST(OutsideInput, UnreadablePreferencesAreNamedMovedAsideAndDefaultsApply) {
    const std::string dir = TempFolder("prefs");
    const std::string file = dir + "/preferences.json";
    for (const std::string& doc : UnreadablePreferences()) {
        Write(file, doc);
        // Must be made before the store, which reads the file and logs the failure while it is
        // being constructed.
        LogLines log;
        PreferenceStore store(file);
        EXPECT_FALSE(store.HasKey("a")) << doc.substr(0, 40);
        EXPECT_TRUE(log.Has("preferences file " + file + " could not be read")) << doc.substr(0, 40);
        // With the bad file out of the way, the path is free for a later save, and here for the
        // next document.
        EXPECT_FALSE(fs::exists(file)) << "moved aside: " << doc.substr(0, 40);
    }
}

TEST(OutsideInput, ManyPreferenceEntriesRoundTrip) {
    // 20,000 entries once took seconds to start; bench/ shows the speed.
    const std::string file = TempFolder("many") + "/preferences.json";
    {
        // The first store ends with this scope, so the one below can know the entries only from
        // the disk.
        PreferenceStore store(file);
        for (int i = 0; i < 20000; ++i) store.SetInt("key" + std::to_string(i), i);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore again(file);
    EXPECT_EQ(again.GetInt("key0", -1), 0);
    EXPECT_EQ(again.GetInt("key19999", -1), 19999);
}

TEST(OutsideInput, StaleTemporariesOfDeadSavesAreRemovedAtStart) {
    const std::string dir = TempFolder("stale");
    const std::string file = dir + "/preferences.json";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child exits at once and the parent then collects it; until that is done, its pid would
    // still belong to a zombie.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);  // a pid that is surely gone now

    const std::string dead = file + ".tmp-" + std::to_string(child);
    // This process has not saved anything yet, so a temporary under its own pid can only come from
    // an earlier process that had the same number.
    const std::string ours = file + ".tmp-" + std::to_string(::getpid());
    const std::string running = file + ".tmp-" + std::to_string(::getppid());  // a live process
    // The ending is not a pid, so nothing shows that a save made this file. The next one does
    // carry the dead pid but belongs to another file, and must stay as well.
    const std::string notOurs = file + ".tmp-notes";
    const std::string other = dir + "/settings.json.tmp-" + std::to_string(child);
    for (const auto& p : {dead, ours, running, notOurs, other}) Write(p, "{");
    // Opening the store is what clears the folder; no save is needed.
    PreferenceStore store(file);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(ours));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(notOurs));
    EXPECT_TRUE(fs::exists(other));
}

TEST(OutsideInput, BrokenInputScriptsAreRefusedWithTheFileNamed) {
    const std::string file = TempFolder("script") + "/touches.json";
    std::vector<std::string> docs = testing_support::HostileJson();
    // These two are well-formed JSON with coordinates out of range: 1e30 fits a float but no int,
    // and -1e39 is beyond even a float, whose limit is about 3.4e38.
    docs.push_back(R"([{"frame":0,"touch":"down","x":1e30,"y":2}])");
    docs.push_back(R"([{"frame":0,"touch":"down","x":1,"y":-1e39}])");
    for (const std::string& doc : docs) {
        Write(file, doc);
        engine::InputScript script;
        std::string error;
        EXPECT_FALSE(script.LoadFile(file, error)) << doc.substr(0, 40);
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the file's path.
        EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
    }
}

// Only the signature and the IHDR chunk, with no pixel data: enough to claim a size, not enough to
// decode. The explicit lengths are needed because the literals contain zero bytes, where a plain C
// string would end.
std::string PngHeader(std::uint32_t w, std::uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores numbers with the highest byte first: 8193 is 0x2001 and becomes 00 00 20 01.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xff));
    s += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');  // depth, colour, ..., CRC
    return s;
}

TEST(OutsideInput, ImagesClaimingAHugeSizeAreRefusedBeforeDecoding) {
    const std::string dir = TempFolder("png");
    struct Case {
        std::uint32_t w, h;
        bool allowed;
    };
    // The cases pin the limit at 8192 a side, inclusive, and refuse a side of zero. Decoding
    // 100000 by 100000 at four bytes a pixel would take 40 GB, so the header alone has to decide.
    const Case cases[] = {
        {100000, 100000, false}, {8193, 16, false}, {16, 0xffffffffu, false}, {0, 16, false},
        {8192, 8192, true},      {16, 16, true},
    };
    for (const Case& c : cases) {
        const std::string file = dir + "/" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        Write(file, PngHeader(c.w, c.h));
        std::string error;
        EXPECT_EQ(engine::Resources::CheckPngSize(file, &error), c.allowed) << file;
        if (!c.allowed) {
            EXPECT_NE(error.find(file), std::string::npos) << error;
            EXPECT_EQ(engine::Resources::DecodePng(file), nullptr);
        }
    }
}

}  // namespace
