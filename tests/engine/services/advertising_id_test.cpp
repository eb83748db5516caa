/*
 * Checks that an advertising id is a random version 4 UUID, stored in a folder and reused from
 * there. Each fixture test works in a fresh folder that is removed afterwards; the last one also
 * asks through the asynchronous request and runs the queue by hand.
 */
#include "common/test_folder.hpp"
#include "engine/services/advertising_id.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "common/paths.hpp"
#include "engine/services/main_thread_queue.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The third group must start with 4, the version, and the fourth with 8, 9, a or b, the variant.
// Upper-case digits do not match.
const std::regex kUuidV4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

class AdvertisingIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testing_support::FreshTestFolder("vexel-adid");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST(MakeRandomUuid, GivesDistinctVersion4Texts) {
    const std::string a = MakeRandomUuid();
    const std::string b = MakeRandomUuid();
    EXPECT_TRUE(std::regex_match(a, kUuidV4)) << a;
    EXPECT_NE(a, b);
}

TEST_F(AdvertisingIdTest, TheIdIsMadeOnceAndKeptInTheFolder) {
    const std::string first = LoadOrCreateAdvertisingId(m_dir.string());
    EXPECT_TRUE(std::regex_match(first, kUuidV4));
    std::ifstream in(m_dir / "advertising_id.txt");
    std::string stored;
    std::getline(in, stored);
    EXPECT_EQ(stored, first);
    EXPECT_EQ(LoadOrCreateAdvertisingId(m_dir.string()), first);

    const fs::path other = m_dir / "other";
    EXPECT_NE(LoadOrCreateAdvertisingId(other.string()), first);
}

TEST_F(AdvertisingIdTest, ADamagedFileIsReplacedByAFreshId) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream(m_dir / "advertising_id.txt") << "not-an-id\n";
    const std::string id = LoadOrCreateAdvertisingId(m_dir.string());
    EXPECT_TRUE(std::regex_match(id, kUuidV4));
    EXPECT_EQ(LoadOrCreateAdvertisingId(m_dir.string()), id);
}

TEST_F(AdvertisingIdTest, AnUnwritableFolderStillGivesOneIdForTheRun) {
    std::ofstream(m_dir / "file") << "x";
    // A folder cannot be created below a plain file, whatever rights the test runs with.
    const std::string folder = (m_dir / "file" / "sub").string();  // under a plain file
    std::string error;
    const std::string id = LoadOrCreateAdvertisingId(folder, &error);
    EXPECT_TRUE(std::regex_match(id, kUuidV4));
    EXPECT_FALSE(error.empty());
    // Nothing could be stored, so the same answer has to come from memory.
    EXPECT_EQ(LoadOrCreateAdvertisingId(folder), id);
}

TEST_F(AdvertisingIdTest, RequestAnswersThroughTheQueueWithTheStoredId) {
    common::Paths::SetDataDir(m_dir.string());
    MainThreadQueue queue;
    int calls = 0;
    std::string got;
    bool tracking = false;
    // Starts non-empty so that the empty text checked below must have come from the callback.
    std::string error = "unset";
    RequestAdvertisingId(
        [&](const std::string& id, bool trackingEnabled, const std::string& why) {
            ++calls;
            got = id;
            tracking = trackingEnabled;
            error = why;
        },
        queue);
    EXPECT_EQ(calls, 0);  // never answered inside the call
    EXPECT_EQ(queue.RunAll(), 1u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, LoadOrCreateAdvertisingId(m_dir.string()));
    EXPECT_TRUE(tracking);
    EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace engine
