// The portrait fit of the game into any window: the rectangle it gets, the
// bars around it, and pointer positions mapped through it, checked on the
// pure fit and on a real window (SDL's dummy video driver: a window with a
// surface in memory, no display needed).
#include "engine/render/letterbox.hpp"

#include "engine/core/platform.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/resources/texture.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <stdlib.h>

namespace {

using engine::Letterbox;
using engine::PixelBox;

TEST(Letterbox, TheGameGetsTheLargestNineBySixteenRectangleCentred) {
    struct Case {
        int w, h;
        PixelBox game;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},      // the game's own shape: no bars
        {1080, 1920, {0, 0, 1080, 1920}},
        {800, 1000, {118, 0, 563, 1000}},  // wider: bars left and right
        {540, 700, {73, 0, 394, 700}},
        {1920, 1080, {656, 0, 608, 1080}},  // a landscape screen
        {600, 2000, {0, 466, 600, 1067}},  // taller: bars above and below
        {1, 1, {0, 0, 1, 1}},               // never an empty game
        {0, -5, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const Letterbox box = Letterbox::Fit(c.w, c.h);
        EXPECT_EQ(box.Game(), c.game) << c.w << " x " << c.h;
        PixelBox bars[2];
        const int count = box.Bars(bars);
        EXPECT_EQ(count > 0, box.HasBars());
        // Game and bars tile the surface exactly.
        long long area = static_cast<long long>(box.Game().w) * box.Game().h;
        for (int i = 0; i < count; ++i) area += static_cast<long long>(bars[i].w) * bars[i].h;
        EXPECT_EQ(area, static_cast<long long>(box.SurfaceWidth()) * box.SurfaceHeight()) << c.w << " x " << c.h;
    }
}

TEST(Letterbox, WindowPointsMapOntoTheGameThroughTheFit) {
    // 800 x 1000 window points over a surface of twice the pixels (a
    // high-density screen): the game is 1125 x 2000 pixels from x = 237.
    const Letterbox box = Letterbox::Fit(1600, 2000);
    ASSERT_EQ(box.Game(), (PixelBox{237, 0, 1125, 2000}));
    const common::Vec2 centre = box.WindowToGame({400, 500}, 800, 1000);
    EXPECT_FLOAT_EQ(centre.x, 563);
    EXPECT_FLOAT_EQ(centre.y, 1000);
    EXPECT_TRUE(box.Contains(centre));
    const common::Vec2 onBar = box.WindowToGame({50, 500}, 800, 1000);
    EXPECT_FALSE(box.Contains(onBar));
    const common::Vec2 clamped = box.Clamp(onBar);
    EXPECT_FLOAT_EQ(clamped.x, 0);
    EXPECT_FLOAT_EQ(clamped.y, 1000);
}

// A real window of 800 x 1000 drawn by our software renderer.
class LetterboxedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        engine::EngineConfig config;
        config.renderer = "software";
        config.windowWidth = 800;
        config.windowHeight = 1000;
        platform = engine::CreatePlatform(config);
        if (!platform) GTEST_SKIP() << "SDL's dummy video driver is not available";
    }
    void TearDown() override {
        platform.reset();
        engine::Texture::SetScreenReduction(1);
    }
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    void Key(SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }
    void Frame() {
        platform->PollEvents(input);
        input.BeginFrame();
    }
    std::unique_ptr<engine::Platform> platform;
    engine::Input input;
};

TEST_F(LetterboxedWindow, TheGameSeesItsOwnRectangleAndTouchesLandOnIt) {
    EXPECT_EQ(platform->Width(), 563);
    EXPECT_EQ(platform->Height(), 1000);
    // A press at the window's centre is the game's centre.
    Mouse(SDL_MOUSEBUTTONDOWN, 400, 500);
    Frame();
    EXPECT_TRUE(input.ButtonDown());
    EXPECT_FLOAT_EQ(input.Position().x, 282);
    EXPECT_FLOAT_EQ(input.Position().y, 500);
    // Dragged out onto the bar and let go there: the release stays on the
    // game's edge, so the shot or the drag still ends.
    Mouse(SDL_MOUSEMOTION, 780, 300);
    Mouse(SDL_MOUSEBUTTONUP, 780, 300);
    Frame();
    EXPECT_TRUE(input.ButtonUp());
    EXPECT_FLOAT_EQ(input.Position().x, 562);
    EXPECT_FLOAT_EQ(input.Position().y, 300);
}

TEST_F(LetterboxedWindow, AResizeRefitsTheGameAndItsTouches) {
    // The platform's one window (ids count up within a process).
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 1000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) window = w;
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 540, 1200);  // now taller than the game: bars above and below
    Frame();
    EXPECT_EQ(platform->Width(), 540);
    EXPECT_EQ(platform->Height(), 960);
    Mouse(SDL_MOUSEBUTTONDOWN, 270, 600);
    Frame();
    EXPECT_FLOAT_EQ(input.Position().x, 270);
    EXPECT_FLOAT_EQ(input.Position().y, 480);
}

TEST_F(LetterboxedWindow, APressOnABarIsNotTheGames) {
    Mouse(SDL_MOUSEBUTTONDOWN, 60, 500);
    Frame();
    EXPECT_FALSE(input.ButtonDown());
    Mouse(SDL_MOUSEBUTTONUP, 400, 500);  // its release over the game is not a tap either
    Frame();
    EXPECT_FALSE(input.ButtonUp());
    EXPECT_FALSE(input.ButtonHeld());
}

TEST_F(LetterboxedWindow, EscapeAndThePhonesBackButtonAreTheBackKey) {
    for (SDL_Scancode code : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK}) {
        Key(code);
        Frame();
        EXPECT_TRUE(input.KeyDown(engine::Key::Back)) << code;
        EXPECT_TRUE(input.TakeKey(engine::Key::Back));
        EXPECT_FALSE(input.KeyDown(engine::Key::Back)) << "taken: one press closes one thing";
        Frame();
        EXPECT_FALSE(input.KeyDown(engine::Key::Back)) << "a press lasts one frame";
    }
    Key(SDL_SCANCODE_SPACE);
    Frame();
    EXPECT_FALSE(input.KeyDown(engine::Key::Back));
}

}  // namespace
