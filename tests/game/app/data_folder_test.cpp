// The data folder stays private and its log stays bounded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/data_folder.hpp"
#include "app/log_file.hpp"
#include "common/log.hpp"
#include "common/test_folder.hpp"

namespace {

namespace fs = std::filesystem;

fs::perms Mode(const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; }

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PrivateDataFolder, EveryFileInItIsTheOwnersOnlyOldOnesAndNewOnes) {
    const fs::path dir = testing_support::FreshTestFolder("data-folder");
    fs::create_directories(dir / "backend");
    std::ofstream(dir / "preferences.json") << "{}";
    std::ofstream(dir / "backend" / "server.db") << "db";
    fs::permissions(dir / "preferences.json", fs::perms(0644));
    fs::permissions(dir / "backend" / "server.db", fs::perms(0644));
    fs::permissions(dir / "backend", fs::perms(0755));

    const mode_t before = ::umask(022);
    app::RestrictDataFolder(dir.string());
    std::ofstream(dir / "backend" / "server.db.secret") << "secret";
    ::umask(before);

    EXPECT_EQ(Mode(dir), fs::perms(0700));
    EXPECT_EQ(Mode(dir / "backend"), fs::perms(0700));
    EXPECT_EQ(Mode(dir / "preferences.json"), fs::perms(0600));
    EXPECT_EQ(Mode(dir / "backend" / "server.db"), fs::perms(0600));
    EXPECT_EQ(Mode(dir / "backend" / "server.db.secret"), fs::perms(0600));
    fs::remove_all(dir);
}

TEST(PrivateDataFolder, TheLogKeepsOnePreviousFileOfAboutItsLimit) {
    const fs::path dir = testing_support::FreshTestFolder("data-folder");
    const fs::path log = dir / "vexel-bubbles.log";
    // A log left over from an earlier start, already past the limit.
    std::ofstream(log) << std::string(5000, 'o') << "\n";
    common::Log::SetStderr(false);
    ASSERT_TRUE(app::OpenRotatingLog(log.string(), 2000));
    EXPECT_EQ(Read(dir / "vexel-bubbles.log.1").size(), 5001u) << "rotated at the start";
    for (int i = 0; i < 200; ++i) common::LogInfo("line " + std::to_string(i) + " " + std::string(80, 'x'));
    app::CloseRotatingLog();
    common::Log::SetStderr(true);

    const std::string current = Read(log), previous = Read(dir / "vexel-bubbles.log.1");
    EXPECT_LE(current.size(), 2200u);
    EXPECT_GE(previous.size(), 1800u);
    EXPECT_LE(previous.size(), 2200u);
    EXPECT_EQ(previous.find("ooo"), std::string::npos) << "only one previous file is kept";
    EXPECT_FALSE(fs::exists(dir / "vexel-bubbles.log.2"));
    EXPECT_NE(current.find("line 199 "), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
