/*
 * Checks which addresses may be opened and how they are handed to xdg-open. The first tests look
 * at the filter alone, then at OpenUrl with a launcher function put in place of the real one. The
 * last ones run the real launcher against a small recording script found through PATH. Both the
 * launcher and PATH are process-wide, so the fixtures restore them in TearDown.
 */
#include "common/test_folder.hpp"
#include "engine/services/url_opener.hpp"

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(OpenUrl, AcceptsOnlyWebAndMailAddresses) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The scheme is matched without regard to case, something has to follow it, and a space or
    // line break anywhere refuses the address. "--help" has no scheme, so it can't reach the
    // opener as an option.
    const Case cases[] = {
        {"https://example.test/terms", true},
        {"http://example.test", true},
        {"HTTPS://EXAMPLE.TEST", true},
        {"mailto:support@example.test?subject=Hi", true},
        {"https://", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"ftp://example.test", false},
        {"https://example.test/a b", false},
        {"https://example.test/\n--x", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;
    }
}

class OpenUrlLauncherTest : public ::testing::Test {
protected:
    void TearDown() override { SetUrlLauncher({}); }
};

TEST_F(OpenUrlLauncherTest, PassesTheAddressAsOneArgumentToXdgOpen) {
    std::vector<std::vector<std::string>> calls;
    SetUrlLauncher([&](const std::vector<std::string>& argv) {
        calls.push_back(argv);
        return true;
    });
    EXPECT_TRUE(OpenUrl("mailto:help@example.test"));
    EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
    // Two OpenUrl calls but one launch: the file address was turned down before the launcher was
    // asked.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", "mailto:help@example.test"}));
}

TEST_F(OpenUrlLauncherTest, ALauncherFailureIsReported) {
    SetUrlLauncher([](const std::vector<std::string>&) { return false; });
    EXPECT_FALSE(OpenUrl("https://example.test"));
}

// The real launcher, with a stand-in xdg-open first on PATH that records its
// arguments: shows the address reaches it byte for byte (no shell ever sees
// it) and that the call leaves no child behind to reap.
class RealLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testing_support::FreshTestFolder("vexel-open");
        const char* path = std::getenv("PATH");
        // Copied into a string because a later setenv may invalidate the pointer getenv returned.
        m_oldPath = path != nullptr ? path : "";
    }
    void TearDown() override {
        setenv("PATH", m_oldPath.c_str(), 1);
        fs::remove_all(m_dir);
    }
    void InstallRecorder() {
        const fs::path script = m_dir / "xdg-open";
        // The script writes to out.tmp and then renames it, so WaitForArgs never reads a
        // half-written file. The stream is a temporary and closes here, before the script is run.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" +
                                     (m_dir / "out.tmp").string() + "\"\nmv \"" +
                                     (m_dir / "out.tmp").string() + "\" \"" +
                                     (m_dir / "args").string() + "\"\n";
        fs::permissions(script, fs::perms::owner_all);
        // The old PATH stays behind the test folder because the script itself needs mv.
        setenv("PATH", (m_dir.string() + ":" + m_oldPath).c_str(), 1);
    }
    std::string WaitForArgs() {
        const fs::path args = m_dir / "args";
        // The opener may still be running when OpenUrl returns, so this polls for up to 500 x 10
        // ms = 5 s. If the file never appears the result is an empty string and the comparison
        // fails.
        for (int i = 0; i < 500 && !fs::exists(args); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(args);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_dir;
    std::string m_oldPath;
};

TEST_F(RealLauncherTest, TheAddressReachesTheOpenerUnchangedAndNoChildIsLeft) {
    InstallRecorder();
    const std::string url = "https://example.test/?a=1;touch${IFS}x&b=$(id)`id`";
    ASSERT_TRUE(OpenUrl(url));
    // The 1 is the argument count: the address arrived as one piece, with the characters a shell
    // would expand still in place.
    EXPECT_EQ(WaitForArgs(), "1|" + url);
    EXPECT_FALSE(fs::exists(m_dir / "x"));
    // The helper process was reaped inside OpenUrl, the opener is not our child.
    errno = 0;
    // waitpid would return 0 for a child still running and its id for a finished one. Only -1 with
    // ECHILD means that there are no children at all.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(RealLauncherTest, AMissingOpenerGivesFalse) {
    setenv("PATH", m_dir.string().c_str(), 1);  // an empty folder: no xdg-open
    EXPECT_FALSE(OpenUrl("https://example.test"));
}

}  // namespace
}  // namespace engine
