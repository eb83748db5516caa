// Cost of the board rules on boards of growing size.
//
// SettledShot: a shot that pops a group of three at the bottom of a full board,
// followed by the Fall walk over the whole board (nothing falls), then the two
// popped bubbles are put back so every iteration sees the same board. The
// restore is part of the figure (RestoreOnly shows how much).
// LoadLevel: a 30-row chunk stacked on a fresh board, teardown included.
#include <benchmark/benchmark.h>

#include <string>

#include "board/node.hpp"
#include "board/node_manager.hpp"
#include "common/log.hpp"

using namespace BubblesCore;

namespace {

// Rows of colours 1..5 with no two neighbours alike, except a purple pair at
// (4,0) and (5,0), which a purple shot at (4,-1) completes to three.
std::string BoardText(int rows) {
    std::vector<std::vector<int>> grid(rows);
    for (int y = 0; y < rows; ++y) {
        const int w = (y % 2 == 0) ? 11 : 10;
        grid[y].assign(w, 0);
        for (int x = 0; x < w; ++x) {
            if (y == 0 && (x == 4 || x == 5)) {
                grid[y][x] = 6;
                continue;
            }
            // Neighbours already placed: left, and the two below.
            const int shift = (y % 2 == 0) ? 0 : 1;
            auto at = [&](int cx, int cy) {
                return (cy >= 0 && cx >= 0 && cx < static_cast<int>(grid[cy].size())) ? grid[cy][cx] : 0;
            };
            for (int c = 1 + (x * 7 + y * 3) % 5, tries = 0; tries < 5; ++tries, c = c % 5 + 1) {
                if (c != at(x - 1, y) && c != at(x + shift, y - 1) && c != at(x - 1 + shift, y - 1)) {
                    grid[y][x] = c;
                    break;
                }
            }
        }
    }
    std::string text;
    for (int y = rows - 1; y >= 0; --y) {
        for (std::size_t x = 0; x < grid[y].size(); ++x) {
            if (x) text += '|';
            text += std::to_string(grid[y][x]);
        }
        text += '\n';
    }
    return text;
}

void Quiet() { common::Log::SetMinLevel(common::LogLevel::Error); }

void Restore(NodeManager& board) {
    for (int x : {4, 5}) {
        NodePtr n = board.CreateNode(x, 0, NodeType::PURPLE, 0);
        n->FullNeighbor();
        n->NeighborFullNeighbor();
    }
}

void BM_SettledShot(benchmark::State& state) {
    Quiet();
    NodeManager board;
    board.LoadLevel(BoardText(static_cast<int>(state.range(0))), {});
    std::int64_t gone = 0;  // bubbles the shot popped or dropped, so a shot that matched nothing shows
    for (auto _ : state) {
        const std::size_t before = board.Count();
        board.Match(4, -1, NodeType::PURPLE, "");
        gone += static_cast<std::int64_t>(before + 1 - board.Count());
        Restore(board);
    }
    state.counters["nodes"] = static_cast<double>(board.Count());
    state.counters["removed_per_shot"] = benchmark::Counter(static_cast<double>(gone), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SettledShot)->Arg(20)->Arg(96)->Arg(476)->Unit(benchmark::kMicrosecond);

void BM_RestoreOnly(benchmark::State& state) {
    Quiet();
    NodeManager board;
    board.LoadLevel(BoardText(static_cast<int>(state.range(0))), {});
    for (auto _ : state) {
        board.FindNode(4, 0)->DestroyNode();
        board.FindNode(5, 0)->DestroyNode();
        Restore(board);
    }
    state.counters["nodes"] = static_cast<double>(board.Count());  // all back after each restore
}
BENCHMARK(BM_RestoreOnly)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_LoadLevel30Rows(benchmark::State& state) {
    Quiet();
    const std::string chunk = BoardText(30);
    std::size_t loaded = 0;
    for (auto _ : state) {
        NodeManager board;
        board.LoadLevel(chunk, {NodeType::BOMB, NodeType::BOMB});
        loaded = board.Count();
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["nodes"] = static_cast<double>(loaded);
}
BENCHMARK(BM_LoadLevel30Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
