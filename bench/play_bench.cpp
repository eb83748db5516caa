// Frame cost of the board on a headless engine, update only (no drawing):
//  - one frame of aiming with the finger down: the ray cast with its wall
//    bounces, the path of dots and the landing cell, redone every frame
//    (the finger swings by more than a degree between frames);
//  - the frame in which a shot lands that pops 10 bubbles and drops 30, on a
//    board of about 300: placing it, the model's rules and every view's answer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "board/map_datas.hpp"
#include "board/node_manager.hpp"
#include "common/inner_msg.hpp"
#include "common/log.hpp"
#include "common/paths.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/preferences.hpp"
#include "engine/resources/resources.hpp"
#include "play/bubble_manager.hpp"
#include "play/input_data.hpp"
#include "play/play_components.hpp"
#include "play/touch_input.hpp"

namespace {

using BubblesCore::NodeManager;
using BubblesCore::NodeType;

class BenchBoard {
public:
    BenchBoard() {
        static bool once = [] {
            common::Log::SetMinLevel(common::LogLevel::Error);
            const std::string dir = (std::filesystem::temp_directory_path() / "vexel-play-bench").string();
            std::filesystem::create_directories(dir);
            common::Paths::SetDataDir(dir);
            common::Paths::SetAssetRoots({VEXEL_BENCH_DATA_DIR, VEXEL_GENERATED_ASSETS_DIR, VEXEL_ASSETS_DIR});
            engine::Preferences::Reopen(dir + "/preferences.json");
            engine::Preferences::SetInt("sendCount", 4);  // no tutorial hand
            play::RegisterPlayComponents();
            common::Json config = {{"0", {{"levels", "950"}, {"item", 0}, {"weights", common::Json::array()}}}};
            common::InnerMsg msg(config);
            msg.msgType = common::InnerMessageType::Checkpoint;
            BubblesCore::MapDatas().DealMsg(msg);
            return true;
        }();
        (void)once;
        NodeManager::Instance().Reset();
        play::InputData::Instance().Reset();
        engine::EngineConfig config;
        config.headless = true;
        m_engine = std::make_unique<engine::Engine>(config);
        m_engine->LoadScene("PlayBench");
        Step(40);
    }
    ~BenchBoard() {
        m_engine.reset();
        NodeManager::Instance().Reset();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) m_engine->Step(1.0f / 60);
    }
    engine::Engine& E() { return *m_engine; }

private:
    std::unique_ptr<engine::Engine> m_engine;
};

void BM_AimFrame(benchmark::State& state) {
    BenchBoard board;
    // Finger down low on the right: the path bounces off the right wall.
    board.E().Input().Queue({engine::PointerEventKind::Down, {900, 1250}});
    board.Step();
    bool left = false;
    for (auto _ : state) {
        board.E().Input().Queue({engine::PointerEventKind::Move, {left ? 880.0f : 905.0f, 1250}});
        left = !left;
        board.Step();
    }
    state.counters["bubbles"] = static_cast<double>(NodeManager::Instance().Count());
    state.counters["dots"] = static_cast<double>(play::TouchInput::Instance->m_showQueue.size());
}
BENCHMARK(BM_AimFrame)->Unit(benchmark::kMicrosecond);

void BM_ShotFramePop10Drop30(benchmark::State& state) {
    std::size_t bubbles = 0, dropped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto board = std::make_unique<BenchBoard>();
        bubbles = NodeManager::Instance().Count();
        play::TouchInput* t = play::TouchInput::Instance;
        t->m_isCanInput = false;
        t->m_isCanSendMatch = true;
        t->m_matchX = 5;
        t->m_matchY = 3;
        t->m_flyingType = NodeType::RED;  // the bubble in flight, as the release sets it
        state.ResumeTiming();
        t->Match();
        board->Step();
        state.PauseTiming();
        const std::size_t fell = play::BubbleManager::Instance->m_fallList.size();
        dropped += fell;
        board.reset();
        if (fell != 30) {
            // Stop here: timing cannot be resumed after an error.
            state.SkipWithError("the shot did not drop 30");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["bubbles"] = static_cast<double>(bubbles);
    state.counters["dropped"] = benchmark::Counter(static_cast<double>(dropped), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShotFramePop10Drop30)->Unit(benchmark::kMicrosecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
