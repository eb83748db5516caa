// One frame of the engine on a busy scene: 400 sprites, 100 running tweens,
// 300 circle colliders and 20 ray casts per frame. BM_EngineUpdate is the
// logic of a headless frame (no drawing); BM_SoftwareFrame draws that scene
// with the software renderer at 1080 x 1920.
#include "common/random.hpp"
#include "engine/components/collider_2d.hpp"
#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/damage_canvas.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/resources/png_reader.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/object_tweens.hpp"
#include "engine/tween/tween_manager.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class RayProbe : public engine::Component {
public:
    int hits = 0;
    void Update() override {
        const std::uint32_t mask = engine::LayerMask(engine::Layers::kRayLayer);
        for (int i = 0; i < 20; ++i) {
            const float a = -1.0f + 0.1f * static_cast<float>(i);
            if (engine::Physics2D::Raycast({0, -7}, {a, 1}, 100, mask)) ++hits;
        }
    }
};

std::unique_ptr<engine::Engine> MakeScene() {
    common::Random::Seed(1);
    engine::EngineConfig config;
    config.headless = true;
    auto e = std::make_unique<engine::Engine>(config);
    engine::GameObject* cam = e->CreateObject("cam");
    cam->SetLocalPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>()->SetOrthographicSize(9.6f);
    auto sprite = engine::Resources::LoadSprite("Scenes/Sprites/circle");
    engine::GameObject* board = e->CreateObject("board");
    for (int i = 0; i < 400; ++i) {
        engine::GameObject* o = e->CreateObject("s", board);
        o->SetLocalPosition({-4.9f + 0.98f * static_cast<float>(i % 11), 8.0f - 0.853f * static_cast<float>(i / 11), 0});
        o->SetLocalScale(0.98f);
        o->SetLayer(engine::Layers::kRayLayer);
        auto* sr = o->AddComponent<engine::SpriteRenderer>();
        sr->SetSprite(sprite);
        // Board colours: a handful of tints, as a bubble board has.
        static const common::Color kPalette[] = {{0.3f, 0.6f, 1, 1}, {1, 0.35f, 0.35f, 1}, {0.33f, 0.82f, 0.43f, 1},
                                                 {1, 0.82f, 0.25f, 1}, {0.7f, 0.42f, 1, 1}, {1, 0.6f, 0.2f, 1}};
        sr->SetColor(kPalette[common::Random::Range(0, 6)]);
        if (i < 300) o->AddComponent<engine::CircleCollider2D>()->SetRadius(0.49f);
        if (i >= 300) engine::TweenLocalMoveY(o, -8, 2).SetLoops(-1, engine::LoopType::Yoyo);
    }
    e->CreateObject("rays")->AddComponent<RayProbe>();
    e->Step(engine::Time::kFixedStep);
    return e;
}

// Every object in these trees, so a run shows how much scene it exercised.
template <class Children>
std::int64_t CountObjects(const Children& children) {
    std::int64_t n = 0;
    for (const auto& c : children) n += 1 + CountObjects(c->Children());
    return n;
}

void BM_EngineUpdate(benchmark::State& state) {
    auto e = MakeScene();
    for (auto _ : state) e->Step(engine::Time::kFixedStep);
    state.counters["tweens"] = static_cast<double>(e->Tweens().ActiveCount());
}
BENCHMARK(BM_EngineUpdate)->Unit(benchmark::kMicrosecond);

void BM_SoftwareFrame(benchmark::State& state) {
    auto e = MakeScene();
    for (auto _ : state) e->RenderFrame();
    state.counters["objects"] = static_cast<double>(CountObjects(e->Roots()));
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

// The lucky wheel's panel opening over a settled board in a 540 x 960
// window, through the tiles: the dim mask fades in over the whole screen,
// the panel (its back, the wheel, eight prize icons, the claim button)
// grows with a bounce and the light ring turns. Twenty frames of it, with
// the game's own art at the window's half size; every one redraws the whole
// screen. The time is per frame.
struct WheelArt {
    std::shared_ptr<engine::Texture> back, wheel, ring, hub, pointer, claim, bubble, backdrop;
};

std::shared_ptr<engine::Texture> ReadArt(const std::string& name) {
    const std::string path = std::string(VEXEL_GENERATED_ASSETS_DIR) + "/DynamicSprites/MainUI/Turntable/" + name + ".png";
    engine::PngResult r = engine::ReadPng(path, engine::PngSize::Half);
    if (r.status != engine::PngRead::Done) {
        std::fprintf(stderr, "engine_bench: cannot read %s (%s); build the game's art first\n", path.c_str(), r.error.c_str());
        std::exit(1);
    }
    return r.texture;
}

engine::QuadDesc Placed(const engine::Texture* tex, float cx, float cy, float w, float h, float degrees = 0,
                        common::Color tint = common::Color::White()) {
    const float a = degrees * 0.0174533f, c = std::cos(a), s = std::sin(a);
    const common::Vec2 ex{c * w / 2, s * w / 2}, ey{-s * h / 2, c * h / 2};
    engine::QuadDesc q;
    q.texture = tex;
    q.corners[0] = common::Vec2{cx, cy} - ex - ey;
    q.corners[1] = common::Vec2{cx, cy} + ex - ey;
    q.corners[2] = common::Vec2{cx, cy} + ex + ey;
    q.corners[3] = common::Vec2{cx, cy} - ex + ey;
    q.top = q.bottom = tint;
    return q;
}

// One frame of the opening (f = 0..19).
[[gnu::noinline]] void DrawWheelFrame(engine::DamageCanvas& canvas, const WheelArt& art,
                                      const std::vector<engine::QuadDesc>& board, int f) {
    canvas.Begin(common::Color::Black());
    for (const auto& q : board) canvas.DrawQuad(q);
    const float t = std::min(1.0f, f / 8.0f);
    canvas.DrawQuad(Placed(nullptr, 270, 480, 540, 960, 0, {0.04f, 0.02f, 0.10f, 0.58f * t}));
    // Grows past full size and settles back (the bounce).
    const float k = f < 12 ? 0.6f + 0.5f * std::sin(f / 12.0f * 1.5708f) : 1.1f - 0.1f * std::min(1.0f, (f - 12) / 8.0f);
    const auto at = [&](const engine::Texture* tex, float dx, float dy, float w, float h, float deg = 0) {
        canvas.DrawQuad(Placed(tex, 270 + dx * k, 430 + dy * k, w * k, h * k, deg));
    };
    at(art.back.get(), 0, 0, 460, 470);
    at(art.wheel.get(), 0, 0, 400, 400);
    for (int i = 0; i < 8; ++i) {
        const float a = i * 0.785398f;
        at(art.hub.get(), std::sin(a) * 125, -std::cos(a) * 125, 43, 43);
    }
    at(art.ring.get(), 0, 0, 540, 540, 3.0f * f);
    at(art.hub.get(), 0, 0, 80, 82);
    at(art.pointer.get(), 0, -208, 66, 91);
    at(art.claim.get(), 0, 310, 250, 86);
    canvas.End();
}

void BM_WheelOpening(benchmark::State& state) {
    WheelArt art;
    art.back = ReadArt("wheel_back");
    art.wheel = ReadArt("wheel_lucky");
    art.ring = ReadArt("wheel_ring");
    art.hub = ReadArt("hub");
    art.pointer = ReadArt("pointer");
    art.claim = ReadArt("claim");
    // A backdrop and a board of bubbles: round sprites in six tints.
    std::vector<std::uint32_t> sky(540 * 960);
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 540; ++x) sky[y * 540 + x] = 0xFF000000u | ((20 + y / 8) << 16) | ((30 + x / 6) << 8) | 90;
    art.backdrop = std::make_shared<engine::Texture>(540, 960, std::move(sky));
    std::vector<std::uint32_t> disc(50 * 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            const float dx = x - 24.5f, dy = y - 24.5f;
            disc[y * 50 + x] = dx * dx + dy * dy < 24 * 24 ? 0xFFE0E0E0u : 0;
        }
    art.bubble = std::make_shared<engine::Texture>(50, 50, std::move(disc));
    static const common::Color kPalette[] = {{0.3f, 0.6f, 1, 1}, {1, 0.35f, 0.35f, 1}, {0.33f, 0.82f, 0.43f, 1},
                                             {1, 0.82f, 0.25f, 1}, {0.7f, 0.42f, 1, 1}, {1, 0.6f, 0.2f, 1}};
    std::vector<engine::QuadDesc> board{Placed(art.backdrop.get(), 270, 480, 540, 960)};
    for (int i = 0; i < 130; ++i)
        board.push_back(Placed(art.bubble.get(), 27 + 49.0f * (i % 11) + (i / 11 % 2) * 24.5f, 60 + 42.5f * (i / 11),
                               48, 48, 0, kPalette[(i * 7) % 6]));

    engine::DamageCanvas canvas(540, 960);
    // The board has settled into the tiles' cache before the panel opens.
    for (int f = 0; f < 20; ++f) {
        canvas.Begin(common::Color::Black());
        for (const auto& q : board) canvas.DrawQuad(q);
        canvas.End();
    }
    std::int64_t pixels = 0;
    int f = 0;
    for (auto _ : state) {
        DrawWheelFrame(canvas, art, board, f);
        pixels += canvas.PixelsRedrawn();
        f = (f + 1) % 20;
        if (f == 0) {
            // Closed again: back to the settled board for the next opening.
            state.PauseTiming();
            for (int i = 0; i < 20; ++i) {
                canvas.Begin(common::Color::Black());
                for (const auto& q : board) canvas.DrawQuad(q);
                canvas.End();
            }
            state.ResumeTiming();
        }
    }
    state.counters["redrawn_px"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WheelOpening)->Unit(benchmark::kMillisecond);
// The same work in a fixed number of frames, for instruction counts.
BENCHMARK(BM_WheelOpening)->Iterations(200)->Unit(benchmark::kMillisecond);

// The wheel's light ring alone, turning over the settled board: a large,
// thin, mostly clear texture drawn at a new angle every frame, as in the
// panel's opening. The time is per frame.
void BM_TurnedRing(benchmark::State& state) {
    const auto ring = ReadArt("wheel_ring");
    std::vector<std::uint32_t> sky(540 * 960);
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 540; ++x) sky[y * 540 + x] = 0xFF000000u | ((20 + y / 8) << 16) | ((30 + x / 6) << 8) | 90;
    const auto backdrop = std::make_shared<engine::Texture>(540, 960, std::move(sky));
    engine::DamageCanvas canvas(540, 960);
    for (int f = 0; f < 20; ++f) {
        canvas.Begin(common::Color::Black());
        canvas.DrawQuad(Placed(backdrop.get(), 270, 480, 540, 960));
        canvas.End();
    }
    int f = 0;
    std::int64_t pixels = 0;
    for (auto _ : state) {
        canvas.Begin(common::Color::Black());
        canvas.DrawQuad(Placed(backdrop.get(), 270, 480, 540, 960));
        canvas.DrawQuad(Placed(ring.get(), 270, 430, 396, 397, 7.0f + 1.5f * static_cast<float>(f % 40)));
        canvas.End();
        pixels += canvas.PixelsRedrawn();
        ++f;
    }
    state.counters["redrawn_px"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TurnedRing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnedRing)->Iterations(200)->Unit(benchmark::kMicrosecond);

// A board of N bubbles (sprite and collider each) torn down at once, as a
// scene change does, or bubble by bubble in one frame. Both stay linear in N.
std::unique_ptr<engine::Engine> MakeBoard(int n, engine::GameObject*& board) {
    engine::EngineConfig config;
    config.headless = true;
    auto e = std::make_unique<engine::Engine>(config);
    auto sprite = engine::Resources::LoadSprite("Scenes/Sprites/circle");
    board = e->CreateObject("board");
    for (int i = 0; i < n; ++i) {
        engine::GameObject* o = e->CreateObject("b", board);
        o->SetLocalPosition({0.98f * static_cast<float>(i % 11), 0.853f * static_cast<float>(i / 11), 0});
        o->AddComponent<engine::SpriteRenderer>()->SetSprite(sprite);
        o->AddComponent<engine::CircleCollider2D>()->SetRadius(0.49f);
    }
    e->Step(engine::Time::kFixedStep);
    return e;
}

void BM_TeardownBoard(benchmark::State& state) {
    std::int64_t left = 0;  // objects still there after the frame: the whole board must be gone
    for (auto _ : state) {
        state.PauseTiming();
        engine::GameObject* board = nullptr;
        auto e = MakeBoard(static_cast<int>(state.range(0)), board);
        state.ResumeTiming();
        engine::Destroy(board);
        e->Step(engine::Time::kFixedStep);
        state.PauseTiming();
        left += CountObjects(e->Roots());
        state.ResumeTiming();
    }
    state.counters["left_after"] = benchmark::Counter(static_cast<double>(left), benchmark::Counter::kAvgIterations);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TeardownBoard)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond)->Complexity();

void BM_DestroyEachBubble(benchmark::State& state) {
    std::int64_t left = 0;  // objects still there after the frame: the whole board must be gone
    for (auto _ : state) {
        state.PauseTiming();
        engine::GameObject* board = nullptr;
        auto e = MakeBoard(static_cast<int>(state.range(0)), board);
        std::vector<engine::GameObject*> bubbles;
        for (const auto& c : board->Children()) bubbles.push_back(c.get());
        state.ResumeTiming();
        for (engine::GameObject* b : bubbles) engine::Destroy(b);
        e->Step(engine::Time::kFixedStep);
        state.PauseTiming();
        left += CountObjects(board->Children());
        state.ResumeTiming();
    }
    state.counters["left_after"] = benchmark::Counter(static_cast<double>(left), benchmark::Counter::kAvgIterations);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DestroyEachBubble)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
