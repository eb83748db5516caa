// Geometry of the hex board, free of any board state.
//
// Cells are (X, Y): X is the column, 0 at the left; Y the row, 0 the bottom
// line of the first chunk, growing upward, negative below it. Rows alternate
// between 11 cells (long) and 10 cells (short); a short row sits half a cell to
// the right. F, the width of row 0, fixes which parity is long: with F = 10 odd
// rows are long, with any other F (11, or 0 before the first chunk) even rows
// are. Parity is the lowest bit of Y, so row -1 is odd.
//
// Neighbour slots are numbered 1..6 clockwise from the upper right:
// 1 up-right, 2 right, 3 down-right, 4 down-left, 5 left, 6 up-left.
// Steps apply no bounds: they may leave the board, where no node ever is.
// Callers keep to in-range cells (see InRange).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace BubblesCore {

struct Cell {
    int x = 0;
    int y = 0;
    bool operator==(const Cell&) const = default;
};

namespace HexGrid {

// Cells anywhere near a board lie well inside ±kMaxCoordinate, so steps and
// rings from an in-range cell never overflow an int. Coordinates from outside
// (tools, scripts) are checked with InRange where they come in.
inline constexpr int kMaxCoordinate = 1 << 24;
inline bool InRange(Cell c) {
    return c.x >= -kMaxCoordinate && c.x <= kMaxCoordinate && c.y >= -kMaxCoordinate && c.y <= kMaxCoordinate;
}

bool IsLongRow(int y, int firstRowColumnCount);
// Cell count of row y (11 or 10); the exclusive upper bound of X.
int MaxX(int y, int firstRowColumnCount);
// One step in slot direction 1..6; any other slot gives (-1, -1).
Cell Step(int slot, Cell from, int firstRowColumnCount);
// r steps in one direction, the row parity re-read at every step.
Cell Walk(int slot, Cell from, int r, int firstRowColumnCount);
// Every cell within r steps (1 + 3r(r+1) cells), rows Y+r down to Y+1, then
// rows Y-r up to Y, each row left to right. Off-board cells are included.
std::vector<Cell> Ring(Cell centre, int r, int firstRowColumnCount);

// "X*Y", decimal, minus signs kept.
std::string CellId(int x, int y);
// Reads an ID written exactly the way CellId writes it; anything else
// ("03*1", "+3*1", "3*1 ") names no cell and gives false.
bool ParseCellId(std::string_view id, int& x, int& y);

// The table key of a cell: one 64-bit number per (X, Y), so lookups need not
// build and hash the text ID. CellId and CellKey name the same cell.
inline std::int64_t CellKey(int x, int y) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                                     static_cast<std::uint32_t>(y));
}

}  // namespace HexGrid
}  // namespace BubblesCore
