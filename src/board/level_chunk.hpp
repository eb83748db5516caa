// Level chunk text, read and checked before anything touches the board.
//
// Format: lines separated by "\n" (a trailing "\r" is ignored), empty lines
// dropped; the last line is the chunk's lowest row. Cells are separated by
// "|"; a cell is empty, 0 (no bubble), a colour 1..6, 3001 (bomb) or 3002
// (colour-changer). A line's cell count is its row's width and must fit the
// row the line lands on.
#pragma once

#include <string>
#include <vector>

#include "board/node_type.hpp"

namespace BubblesCore {

struct ChunkLine {
    int lineNumber = 0;           // 1-based, in the text as written
    std::vector<NodeType> cells;  // NoramlStart where the cell holds no bubble
};

struct ParsedChunk {
    // Bottom line first: lines[i] lands on row firstRow + i.
    std::vector<ChunkLine> lines;
};

// Reads the chunk as if stacked at firstRow on a board whose row 0 is
// firstRowColumnCount wide (0: the chunk's bottom line will set it, and must
// be 10 or 11 cells). False with a message naming the line and cell.
bool ParseChunk(const std::string& text, int firstRow, int firstRowColumnCount, ParsedChunk& out,
                std::string& error);

}  // namespace BubblesCore
