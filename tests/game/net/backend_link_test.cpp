// The bundled backend's start: its key kept owner-only, and the start-up
// errors a misconfigured link gives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/test_folder.hpp"
#include "app/backend_link.hpp"
#include "common/request_signature.hpp"

namespace {

namespace fs = std::filesystem;

// Each test gets its own empty folder as the game's data folder, removed afterwards, so no key or
// database carries over from one test to the next.
class BundledBackend : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testing_support::FreshTestFolder("vexel-link").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string m_dir;
};

TEST_F(BundledBackend, StartsOnLoopbackWithAKeyMadeOnceAndReadableByTheOwnerOnly) {
    std::string key1, key2, error;
    {
        // The inner scope ends the first link before the second start, which then finds the folder
        // as a finished run left it.
        app::BackendLink link;
        ASSERT_TRUE(link.Start(app::Settings{}, m_dir, error)) << error;
        EXPECT_TRUE(link.Embedded());
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test that leaves the port open.
        EXPECT_EQ(link.GameUrl().rfind("http://127.0.0.1:", 0), 0u);
        ASSERT_TRUE(app::BackendLink::LoadOrCreateSigningKey(m_dir + "/backend/signing_key", key1, error));
    }
    struct stat st {};
    ASSERT_EQ(::stat((m_dir + "/backend/signing_key").c_str(), &st), 0);
    // The mask strips the file type bits from the mode and leaves the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((m_dir + "/backend").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(common::IsValidSigningKey(key1));
    EXPECT_TRUE(fs::exists(m_dir + "/backend/server.db"));

    app::BackendLink again;
    ASSERT_TRUE(again.Start(app::Settings{}, m_dir, error)) << error;
    ASSERT_TRUE(app::BackendLink::LoadOrCreateSigningKey(m_dir + "/backend/signing_key", key2, error));
    // Equal keys show that the second start read the stored key instead of making a new one.
    EXPECT_EQ(key1, key2);
}

TEST_F(BundledBackend, AMisconfiguredLinkSaysWhatIsWrong) {
    std::string key, error;
    std::ofstream(m_dir + "/bad_key") << "short\n";
    EXPECT_FALSE(app::BackendLink::LoadOrCreateSigningKey(m_dir + "/bad_key", key, error));
    EXPECT_NE(error.find("32 letters and digits"), std::string::npos);
    EXPECT_EQ(error.find("short"), std::string::npos);  // a key's text is never echoed

    app::Settings external;
    external.gameBackendUrl = "https://api.example.org";
    app::BackendLink link;
    // An external address without a signing key stops the start; the link does not fall back to
    // the bundled backend.
    EXPECT_FALSE(link.Start(external, m_dir, error));
    EXPECT_NE(error.find("signing key"), std::string::npos);
    EXPECT_FALSE(link.Embedded());
}

}  // namespace
