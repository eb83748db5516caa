// The settings file and the text table, read from outside: anything that is
// not their JSON is refused with the file named, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings.hpp"
#include "common/hostile_json.hpp"
#include "common/log.hpp"
#include "ui/text_getter.hpp"

namespace fs = std::filesystem;

namespace {

TEST(OutsideFiles, BrokenSettingsFilesAreRefusedWithTheFileNamed) {
    // The process id keeps test runs that go on side by side out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("vexel-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "settings.json").string();
    for (const std::string& doc : testing_support::HostileJson()) {
        // Opening truncates the previous document, binary mode keeps the bytes as given, and the
        // temporary closes the file before it is loaded.
        std::ofstream(file, std::ios::binary) << doc;
        app::Settings settings;
        std::string error;
        EXPECT_FALSE(app::LoadSettings(file, {}, settings, error)) << doc.substr(0, 40);
        // With a start position of 0, rfind can only match at the very beginning, so this is a
        // prefix check. The parser's own detail after the bracket is left open.
        EXPECT_EQ(error.rfind(file + ": not valid JSON (", 0), 0u) << error;
    }
    fs::remove_all(dir);
}

TEST(OutsideFiles, BrokenTextTablesAreLoggedWithTheirNameAndLeaveNoTexts) {
    std::vector<std::string> lines;
    const int sink = common::Log::AddSink([&](common::LogLevel, std::string_view m) { lines.emplace_back(m); });
    for (const std::string& doc : testing_support::HostileJson()) {
        // A good table goes in before each broken one, so there is a text to lose: a refused load
        // must not leave the old texts behind.
        ui::TextGetter::LoadTable(R"({"30001":"old"})");
        lines.clear();
        EXPECT_FALSE(ui::TextGetter::LoadTable(doc, "TextConfig/lang_xx")) << doc.substr(0, 40);
        EXPECT_FALSE(ui::TextGetter::Has(30001));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("text table TextConfig/lang_xx is not valid JSON (", 0), 0u) << lines[0];
    }
    common::Log::RemoveSink(sink);
    // The table is static and the refused loads left it without texts, so it is filled again for
    // later tests.
    ui::TextGetter::Init();
}

}  // namespace
