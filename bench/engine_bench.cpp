// One frame of the engine on a busy scene: 400 sprites, 100 running tweens,
// 300 circle colliders and 20 ray casts per frame. BM_EngineUpdate is the
// logic of a headless frame (no drawing); BM_SoftwareFrame draws that scene
// with the software renderer at 1080 x 1920.
#include "common/random.hpp"
#include "engine/components/collider_2d.hpp"
#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/object_tweens.hpp"
#include "engine/tween/tween_manager.hpp"

#include <benchmark/benchmark.h>

#include <memory>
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

void BM_EngineUpdate(benchmark::State& state) {
    auto e = MakeScene();
    for (auto _ : state) e->Step(engine::Time::kFixedStep);
    state.counters["tweens"] = static_cast<double>(e->Tweens().ActiveCount());
}
BENCHMARK(BM_EngineUpdate)->Unit(benchmark::kMicrosecond);

void BM_SoftwareFrame(benchmark::State& state) {
    auto e = MakeScene();
    for (auto _ : state) e->RenderFrame();
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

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
    for (auto _ : state) {
        state.PauseTiming();
        engine::GameObject* board = nullptr;
        auto e = MakeBoard(static_cast<int>(state.range(0)), board);
        state.ResumeTiming();
        engine::Destroy(board);
        e->Step(engine::Time::kFixedStep);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TeardownBoard)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond)->Complexity();

void BM_DestroyEachBubble(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        engine::GameObject* board = nullptr;
        auto e = MakeBoard(static_cast<int>(state.range(0)), board);
        std::vector<engine::GameObject*> bubbles;
        for (const auto& c : board->Children()) bubbles.push_back(c.get());
        state.ResumeTiming();
        for (engine::GameObject* b : bubbles) engine::Destroy(b);
        e->Step(engine::Time::kFixedStep);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DestroyEachBubble)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
