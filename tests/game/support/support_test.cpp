/*
 * Tests the support helpers for storage, files, time, events and logging, mostly through their
 * static interfaces. Tests that touch the disk use the DataFolder fixture, which points both the
 * data path and the preferences at a fresh folder, so stored values cannot leak between them. Log
 * output is observed through a sink added for the length of a test. The rules checked most are the
 * fallbacks: what a caller gets for missing, broken or oversized input.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_folder.hpp"
#include "common/log.hpp"
#include "common/paths.hpp"
#include "engine/preferences.hpp"
#include "support/common.hpp"
#include "support/event_center.hpp"
#include "support/file_dealer.hpp"
#include "support/lm_debug.hpp"
#include "support/local_storage.hpp"
#include "support/singleton.hpp"
#include "support/ss_logger.hpp"

namespace fs = std::filesystem;
using namespace support;

namespace {

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing_support::FreshTestFolder("vexel-support").string();
        common::Paths::SetDataDir(dir);
        engine::Preferences::Reopen(dir + "/preferences.json");
    }
    std::string dir;
};

// Binary mode keeps the byte order mark and line break as they are on disk, which a check of the
// exact bytes needs.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Record {
    std::string name;
    int count = 0;
};
void to_json(common::Json& j, const Record& r) { j = {{"name", r.name}, {"count", r.count}}; }
void from_json(const common::Json& j, Record& r) {
    // at throws when the field is absent, so an incomplete record is not silently read as a
    // half-filled one.
    j.at("name").get_to(r.name);
    j.at("count").get_to(r.count);
}

struct Counter {
    int value = 0;
};

}  // namespace

TEST_F(DataFolder, LongsAreDecimalTextAndFallBackOnOtherText) {
    LocalStorage::SetLong("big", -5);
    EXPECT_EQ(LocalStorage::GetString("big", ""), "-5");
    EXPECT_EQ(LocalStorage::GetLong("big", 7), -5);
    // This is 2^53 + 1, which a double cannot hold exactly, so it would come back changed if the
    // value passed through floating point on the way.
    LocalStorage::SetLong("big", 9007199254740993LL);
    EXPECT_EQ(LocalStorage::GetLong("big", 7), 9007199254740993LL);
    LocalStorage::SetString("big", "not a number");
    EXPECT_EQ(LocalStorage::GetLong("big", 7), 7);
    // All digits, but too large for a 64-bit integer: the caller's default is returned, not the
    // nearest limit.
    LocalStorage::SetString("big", "99999999999999999999");  // beyond 64 bits
    EXPECT_EQ(LocalStorage::GetLong("big", 7), 7);
    EXPECT_EQ(LocalStorage::GetLong("absent", 3), 3);
}

TEST_F(DataFolder, JsonRecordsRoundTripAndMissingGivesTheEmptyValue) {
    LocalStorage::SetJson("rec", Record{"fruit", 3});
    const auto back = LocalStorage::GetJson<Record>("rec");
    EXPECT_EQ(back.name, "fruit");
    EXPECT_EQ(back.count, 3);
    EXPECT_EQ(LocalStorage::GetJson<Record>("none").count, 0);
    LocalStorage::SetString("rec", "{broken");
    // Text that does not parse gives a default Record, the same result as a missing key.
    EXPECT_EQ(LocalStorage::GetJson<Record>("rec").name, "");
}

TEST_F(DataFolder, FileSaveWritesBomAndLineBreakAndLoadSkipsTheMark) {
    ASSERT_TRUE(FileDealer::Save("{}", "Reports.txt"));
    // The file holds the three mark bytes, the text and one added line break. Loading drops the
    // mark but keeps the line break.
    EXPECT_EQ(ReadBytes(dir + "/Reports.txt"), "\xEF\xBB\xBF{}\n");
    EXPECT_EQ(FileDealer::LoadFile("Reports.txt"), "{}\n");
    EXPECT_TRUE(FileDealer::FileExist("Reports.txt"));

    // Replacing leaves no temporary files behind.
    ASSERT_TRUE(FileDealer::Save("[1,2]", "Reports.txt", FilePath::persistentDataPath, "", true));
    EXPECT_EQ(FileDealer::LoadFile("Reports.txt"), "[1,2]\n");
    int files = 0;
    // Counts each entry in the folder, so a temporary file left beside the target would make it 2.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);

    FileDealer::DeleteFile("Reports.txt");
    EXPECT_FALSE(FileDealer::FileExist("Reports.txt"));
    EXPECT_EQ(FileDealer::LoadFile("Reports.txt"), "");
    FileDealer::DeleteFile("Reports.txt");  // only a log line
}

TEST_F(DataFolder, FileSaveThatCannotWriteKeepsTheOldFile) {
    ASSERT_TRUE(FileDealer::Save("old", "x.txt", FilePath::custom, dir));
    // Save does not create missing folders; it returns false, and the file saved earlier stays
    // readable.
    EXPECT_FALSE(FileDealer::Save("new", "x.txt", FilePath::custom, dir + "/no/such/folder"));
    EXPECT_EQ(FileDealer::LoadFile("x.txt", FilePath::custom, dir), "old\n");
    // A value outside the enum yields an empty folder instead of a guess at a path.
    EXPECT_EQ(FileDealer::Folder(static_cast<FilePath>(9), "ignored"), "");
}

TEST(CommonTime, UnixTimestampsRoundDownAndDaysCompareByCalendar) {
    using namespace std::chrono;
    EXPECT_EQ(Common::ConvertToUnixTimestamp(DateTime{} + milliseconds(1900)), 1);
    // 0.1 s before the epoch gives -1, where plain truncation would give 0, the same as just after
    // it.
    EXPECT_EQ(Common::ConvertToUnixTimestamp(DateTime{} - milliseconds(100)), -1);
    EXPECT_EQ(Common::ConvertToUnixTimestamp(Common::ConvertFromUnixTimestamp(1766448000.5)),
              1766448000);
    const DateTime t = Common::ConvertFromUnixTimestamp(1766448000);
    EXPECT_FALSE(Common::CheckDateChange(t, t + seconds(1)));
    // 30 hours are longer than a day, so at least one midnight lies between, whatever the time
    // zone.
    EXPECT_TRUE(Common::CheckDateChange(t, t + hours(30)));
    EXPECT_NEAR(static_cast<double>(Common::GetCurrentTimestamp()),
                static_cast<double>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count()), 2.0);
}

TEST(EventCenter, ListenersRunInOrderAndTheLastStopRemovesTheName) {
    auto& bus = EventCenter::GetInstance();
    std::vector<std::string> calls;
    // The listener is kept in a variable because StopListening needs the same one that was
    // registered.
    auto first = MakeEventListener([&](const std::any& s) { calls.push_back("1:" + std::any_cast<std::string>(s)); });
    auto second = MakeEventListener([&](const std::any& s) { calls.push_back("2:" + std::any_cast<std::string>(s)); });
    bus.StartListening("shot", first);
    bus.StartListening("shot", second);
    // The payload is built as a std::string because the listeners cast to exactly that type; a
    // bare literal would be stored as a pointer and the cast would throw.
    bus.TriggerEvent("shot", std::string("a"));
    bus.StopListening("shot", first);
    bus.TriggerEvent("shot", std::string("b"));
    EXPECT_TRUE(bus.HasEntry("shot"));
    bus.StopListening("shot", second);
    EXPECT_FALSE(bus.HasEntry("shot"));
    bus.TriggerEvent("shot", std::string("c"));
    // Triggering a name without listeners does nothing, whether it was emptied, like "shot", or
    // never used.
    bus.TriggerEvent("nobody", {});
    EXPECT_EQ(calls, (std::vector<std::string>{"1:a", "2:a", "2:b"}));
}

TEST(Singleton, OneInstancePerType) {
    Singleton<Counter>::Instance().value = 4;
    EXPECT_EQ(&Singleton<Counter>::Instance(), &Singleton<Counter>::Instance());
    EXPECT_EQ(Singleton<Counter>::Instance().value, 4);
}

TEST(Loggers, DebugModeOffSilencesEveryLevelAndColoursFormatAsHex) {
    std::vector<std::string> seen;
    const int sink = common::Log::AddSink([&](common::LogLevel, std::string_view m) { seen.emplace_back(m); });
    SSLogger::SetDebugMode(false);
    SSLogger::Log("a");
    SSLogger::LogWarning("b");
    SSLogger::LogError("c");
    // Debug mode is shared state, so it is turned on again. The three messages before this are
    // lost, errors too, which leaves "d" and the coloured line.
    SSLogger::SetDebugMode(true);
    SSLogger::LogWarning("d");
    LmDebug::Log("上传", kLmMagenta);
    common::Log::RemoveSink(sink);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "d");
    EXPECT_EQ(seen[1], "<color=#FF00FF>上传</color>");

    EXPECT_EQ(LmDebug::ColorToHex({0, 1, 0, 1}), "#00FF00");
    // 0.5 x 255 = 127.5 rounds up to 128, hex 80. Alpha is left out of the text.
    EXPECT_EQ(LmDebug::ColorToHex({0.5f, 0.5f, 0.5f, 1}), "#808080");
    EXPECT_EQ(LmDebug::Compose("m", kLmGreen, "Net", "Send", 12),
              "<color=#00FF00>m    ---    script:Net    ---    method:Send    ---    line:12</color>");
}
