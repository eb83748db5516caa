// The window's size on the command line.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, WindowTakesASizeAndRefusesWhatIsNotOne) {
    struct Case {
        const char* value;
        int w, h;  // 0 x 0: refused
    };
    const Case cases[] = {
        {"800x1000", 800, 1000}, {"90x160", 90, 160}, {"800", 0, 0},  {"x1000", 0, 0},
        {"800x", 0, 0},          {"80x1000", 0, 0},   {"-800x1000", 0, 0}, {"800x1000x2", 0, 0},
    };
    for (const Case& c : cases) {
        const char* argv[] = {"vexel-bubbles", "--window", c.value};
        app::CommandLine cmd;
        std::string error;
        const bool ok = app::ParseCommandLine(3, argv, cmd, error);
        EXPECT_EQ(ok, c.w > 0) << c.value;
        if (ok) {
            EXPECT_EQ(cmd.windowWidth, c.w) << c.value;
            EXPECT_EQ(cmd.windowHeight, c.h) << c.value;
        } else {
            EXPECT_NE(error.find("--window"), std::string::npos) << error;
        }
    }
    app::CommandLine none;
    std::string error;
    const char* plain[] = {"vexel-bubbles"};
    ASSERT_TRUE(app::ParseCommandLine(1, plain, none, error));
    EXPECT_EQ(none.windowWidth, 0) << "no size asked: the window fits the display";
}

}  // namespace
