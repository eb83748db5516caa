/*
 * Turns chunk text into rows of bubble types and checks them without touching the board.
 * ParseChunk first collects the non-empty lines from top to bottom, then walks them from the last
 * one up, parsing the cells and comparing each row's width with the one the hex grid expects
 * there. Rows are added to the output as they pass, so it is complete only when the result is
 * true.
 */
#include "board/level_chunk.hpp"

#include <charconv>

#include "board/app_const.hpp"
#include "board/hex_grid.hpp"

namespace BubblesCore {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool ParseCell(std::string_view cell, NodeType& out) {
    cell = Trim(cell);
    if (cell.empty()) {
        out = NodeType::NoramlStart;
        return true;
    }
    long long value = 0;
    // from_chars stops at the first character it cannot use, so the end pointer is checked too:
    // "3x" reads 3 but is refused. The value stays a long long until it is known to be a valid
    // type, so the cast cannot cut a large number down to a valid one.
    auto [ptr, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (ec != std::errc() || ptr != cell.data() + cell.size()) return false;
    if (value != 0 && !IsBubbleTypeValue(value)) return false;
    out = static_cast<NodeType>(value);
    return true;
}

}  // namespace

bool ParseChunk(const std::string& text, int firstRow, int F, ParsedChunk& out, std::string& error) {
    struct RawLine {
        int number;
        std::string_view text;
    };
    std::vector<RawLine> raw;
    std::string_view rest = text;
    // Counts empty lines as well, so messages give the line number seen in an editor.
    for (int number = 1;; ++number) {
        const auto nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) raw.push_back({number, line});
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    if (raw.empty()) {
        error = "the chunk has no rows";
        return false;
    }
    // Added as long long so that the sum cannot overflow an int before it is compared.
    if (static_cast<long long>(firstRow) + static_cast<long long>(raw.size()) > HexGrid::kMaxCoordinate) {
        error = "the board would grow past row " + std::to_string(HexGrid::kMaxCoordinate);
        return false;
    }

    out.lines.clear();
    out.lines.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Reverses the order: with three lines, i = 0 takes raw[2], the lowest row.
        const RawLine& line = raw[raw.size() - 1 - i];
        ChunkLine parsed;
        parsed.lineNumber = line.number;
        std::string_view cells = line.text;
        for (int cellNumber = 1;; ++cellNumber) {
            // A bar separates cells and does not end them, so "1|2|" has three cells, the last one
            // empty.
            const auto bar = cells.find('|');
            NodeType type = NodeType::NoramlStart;
            const std::string_view cell = cells.substr(0, bar);
            if (!ParseCell(cell, type)) {
                error = "line " + std::to_string(line.number) + ", cell " + std::to_string(cellNumber) +
                        ": \"" + std::string(cell) + "\" is not a bubble type";
                return false;
            }
            parsed.cells.push_back(type);
            if (bar == std::string_view::npos) break;
            cells.remove_prefix(bar + 1);
        }
        const int width = static_cast<int>(parsed.cells.size());
        if (F == 0) {
            // The very first line ever loaded fixes the parity of the board.
            if (width != AppConst::ColumnMaxCount && width != AppConst::ColumnMinCount) {
                error = "line " + std::to_string(line.number) + ": the first row of the board must have 10 or 11 cells, not " +
                        std::to_string(width);
                return false;
            }
            // Changes only the local copy; the caller has to set the board's own width. Later rows
            // of this chunk are checked against it.
            F = width;
        }
        // With F = 10 and firstRow = 4, the second line from the bottom lands on row 5, which is
        // odd and so must have 11 cells.
        const int row = firstRow + static_cast<int>(i);
        const int expected = HexGrid::MaxX(row, F);
        if (width != expected) {
            error = "line " + std::to_string(line.number) + ": " + std::to_string(width) + " cells, but row " +
                    std::to_string(row) + " has " + std::to_string(expected);
            return false;
        }
        out.lines.push_back(std::move(parsed));
    }
    return true;
}

}  // namespace BubblesCore
