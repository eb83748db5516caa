// The frame loop in the browser: the page's animation frames drive Step,
// since a loop that sleeps would never let the page draw or hear a touch.
// The call never returns; the stack it was made from (the engine and what
// the run set up) stays in place for as long as the page is open.
#include "engine/engine.hpp"

#include <emscripten.h>

#include <algorithm>

namespace engine {
namespace {

struct PageLoop {
    Engine* engine = nullptr;
    std::int64_t maxFrames = -1;
    std::int64_t frames = 0;
    double last = 0;
};

// Each frame's time in its callback (ms), for the page and its benchmark.
EM_JS(void, vexel_page_frame_time, (double ms), {
    const page = Module.vexelPage;
    if (page && page.frameTimes) page.frameTimes.push(ms);
});

void OneFrame(void* arg) {
    auto& loop = *static_cast<PageLoop*>(arg);
    const double start = emscripten_get_now();
    // A hidden tab gets no frames: the gap must not become one huge step.
    const float dt = std::clamp(static_cast<float>((start - loop.last) / 1000.0), 0.0f, 0.1f);
    loop.last = start;
    loop.engine->Step(dt);
    ++loop.frames;
    vexel_page_frame_time(emscripten_get_now() - start);
    if (loop.engine->QuitRequested() || (loop.maxFrames >= 0 && loop.frames >= loop.maxFrames))
        emscripten_cancel_main_loop();
}

}  // namespace

int RunPageLoop(Engine& engine, std::int64_t maxFrames) {
    static PageLoop loop;
    loop = PageLoop{&engine, maxFrames, 0, emscripten_get_now()};
    // 0: at the page's own frame rate; true: never return here.
    emscripten_set_main_loop_arg(&OneFrame, &loop, 0, true);
    return 0;
}

}  // namespace engine
