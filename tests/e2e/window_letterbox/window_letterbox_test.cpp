// The game in real windows (Xvfb): at sizes of another shape than the
// game's, the whole board and both bars of the HUD are there, the rest of
// the window is bars in the scene's colour, and a window opened without a
// size is the largest of the game's shape that the screen holds. The
// pictures are kept in the build folder (window_letterbox/) to be looked at.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <png.h>

#include "../e2e_process.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kXvfbRun = "/usr/bin/xvfb-run";
// The game scene's camera background, which the bars take.
constexpr std::uint32_t kBars = 0x2A2356;

struct Box {
    int x, y, w, h;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::uint32_t At(int x, int y) const {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
};

bool ReadPicture(const std::string& path, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

// Runs the offline game for a few frames in a window and returns its
// screenshot (the whole window, bars included); empty when it failed.
Picture Shoot(const std::string& name, const std::string& screen,
                                       const std::vector<std::string>& extra) {
    const std::string out = std::string(VEXEL_OUT_DIR) + "/" + name + ".png";
    const std::string data = std::string(VEXEL_OUT_DIR) + "/data-" + name;
    fs::create_directories(VEXEL_OUT_DIR);
    fs::remove(out);
    fs::remove_all(data);
    std::vector<std::string> argv = {kXvfbRun, "-a", "-s", "-screen 0 " + screen + "x24 -nolisten tcp",
                                     VEXEL_GAME_BIN, "--offline", "--seed", "1", "--fixed-step", "--frames", "40",
                                     "--screenshot", "30:" + out, "--data-dir", data, "--log-level", "warning"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    e2e::Child game(argv, false);
    EXPECT_EQ(game.Wait(120), 0) << name;
    Picture picture;
    EXPECT_TRUE(ReadPicture(out, picture)) << name << ": no screenshot at " << out;
    return picture;
}

class WindowLetterbox : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(kXvfbRun, X_OK) != 0) GTEST_SKIP() << "needs xvfb-run (Debian: xvfb)";
        // The X libraries keep a few allocations for the process's life.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
};

TEST_F(WindowLetterbox, TheBoardKeepsItsShapeAtEverySizeWithBothRenderers) {
    struct Case {
        int w, h;
        Box game;
    };
    const Case cases[] = {
        {800, 1000, {118, 0, 563, 1000}},  // wider: bars left and right
        {540, 700, {73, 0, 394, 700}},
        {600, 1200, {0, 66, 600, 1067}},  // taller: bars above and below
    };
    for (const char* renderer : {"software", "accelerated"}) {
        for (const Case& c : cases) {
            const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
            const std::string name = std::string(renderer) + "-" + size;
            const Picture shot = Shoot(name, "1280x1400", {"--window", size, "--renderer", renderer});
            ASSERT_EQ(shot.width, c.w) << name;
            ASSERT_EQ(shot.height, c.h) << name;
            const Box& g = c.game;
            const bool sideBars = g.w < c.w;
            // The middle of each bar is the bar colour...
            if (sideBars) {
                EXPECT_EQ(shot.At(g.x / 2, c.h / 2), kBars) << name;
                EXPECT_EQ(shot.At((g.x + g.w + c.w) / 2, c.h / 2), kBars) << name;
            } else {
                EXPECT_EQ(shot.At(c.w / 2, g.y / 2), kBars) << name;
                EXPECT_EQ(shot.At(c.w / 2, (g.y + g.h + c.h) / 2), kBars) << name;
            }
            // ...and the game fills its rectangle to the edge: its first and
            // last rows and columns are drawn, not bars.
            const int midX = g.x + g.w / 2, midY = g.y + g.h / 2;
            EXPECT_NE(shot.At(g.x + 1, midY), kBars) << name;
            EXPECT_NE(shot.At(g.x + g.w - 2, midY), kBars) << name;
            EXPECT_NE(shot.At(midX, g.y + 1), kBars) << name;
            EXPECT_NE(shot.At(midX, g.y + g.h - 2), kBars) << name;
            // The bottom bar with the ball counter is on screen: its last
            // twentieth holds more than one colour.
            std::vector<std::uint32_t> seen;
            for (int x = g.x; x < g.x + g.w; x += 3) {
                const std::uint32_t p = shot.At(x, g.y + g.h - g.h / 40);
                if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
            }
            EXPECT_GT(seen.size(), 3u) << name << ": the bottom of the game is missing";
        }
    }
}

TEST_F(WindowLetterbox, AWindowWithoutASizeFitsALaptopScreen) {
    // 1366 x 768, a common laptop: 432 x 768 is the largest 9:16 window.
    const Picture shot = Shoot("default-1366x768", "1366x768", {"--renderer", "software"});
    ASSERT_EQ(shot.width, 432);
    ASSERT_EQ(shot.height, 768);
    EXPECT_NE(shot.At(1, 384), kBars) << "no bars: the window has the game's shape";
}

}  // namespace
