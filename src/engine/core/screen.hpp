// The screen the game draws on, in pixels (headless: the 1080 x 1920
// reference screen; windowed: the window's drawable size, which follows
// resizes).
#pragma once

#include "engine/engine.hpp"

namespace engine {

class Screen {
public:
    static int Width() { return Engine::Current().ScreenWidth(); }
    static int Height() { return Engine::Current().ScreenHeight(); }
};

}  // namespace engine
