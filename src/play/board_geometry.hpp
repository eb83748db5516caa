// Where cells sit: a cell's position in the board's own space (before the
// board root's scroll), in world units, y up. Cells are 0.98 apart across and
// 0.853 apart up; the centre column of a long row is at x = 0, so a long row
// spans -4.9..4.9 and a short row -4.41..4.41.
#pragma once

#include "board/app_const.hpp"
#include "board/hex_grid.hpp"
#include "common/vector.hpp"

namespace play {

inline common::Vec3 GetWordPos(int x, int y, int columnCount, bool isEqualColumncount) {
    using BubblesCore::AppConst;
    float h = (columnCount % 2 == 1 ? 0.0f : AppConst::Diameter / 2.0f) +
              static_cast<float>(x - columnCount / 2) * AppConst::Diameter;
    if (isEqualColumncount && (y & 1) == 1) h += AppConst::Diameter / 2.0f;
    return {h, static_cast<float>(y) * AppConst::BubbleH, 0.0f};
}

// A cell's position in board space with its row's width by parity.
inline common::Vec3 CellPos(int x, int y, int firstRowColumnCount) {
    return GetWordPos(x, y, BubblesCore::HexGrid::MaxX(y, firstRowColumnCount), false);
}

}  // namespace play
