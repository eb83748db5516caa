#include "board/hex_grid.hpp"

#include <charconv>
#include <limits>

#include "board/app_const.hpp"

namespace BubblesCore::HexGrid {

bool IsLongRow(int y, int firstRowColumnCount) {
    const bool even = (y & 1) == 0;
    return firstRowColumnCount == AppConst::ColumnMinCount ? !even : even;
}

int MaxX(int y, int firstRowColumnCount) {
    return IsLongRow(y, firstRowColumnCount) ? AppConst::ColumnMaxCount : AppConst::ColumnMinCount;
}

Cell Step(int slot, Cell c, int F) {
    // A short row is shifted half a cell right, so its diagonal neighbours lie
    // one column further right than a long row's.
    const int shift = IsLongRow(c.y, F) ? 0 : 1;
    switch (slot) {
        case 1: return {c.x + shift, c.y + 1};
        case 2: return {c.x + 1, c.y};
        case 3: return {c.x + shift, c.y - 1};
        case 4: return {c.x - 1 + shift, c.y - 1};
        case 5: return {c.x - 1, c.y};
        case 6: return {c.x - 1 + shift, c.y + 1};
        default: return {-1, -1};
    }
}

Cell Walk(int slot, Cell from, int r, int F) {
    if (slot < 1 || slot > 6) return {-1, -1};
    Cell c = from;
    for (int i = 0; i < r; ++i) c = Step(slot, c, F);
    return c;
}

std::vector<Cell> Ring(Cell centre, int r, int F) {
    std::vector<Cell> cells;
    if (r < 0) return cells;
    cells.reserve(static_cast<std::size_t>(1 + 3 * r * (r + 1)));
    auto addRow = [&](Cell left, Cell right) {
        for (int x = left.x; x <= right.x; ++x) cells.push_back({x, left.y});
    };
    // Upper half: the narrow top row, widening by one cell each side going down.
    Cell left = Walk(6, centre, r, F);
    Cell right = Walk(1, centre, r, F);
    for (int k = r; k >= 1; --k) {
        addRow(left, right);
        left = Step(4, left, F);
        right = Step(3, right, F);
    }
    // Lower half: the narrow bottom row, widening going up to the centre row.
    left = Walk(4, centre, r, F);
    right = Walk(3, centre, r, F);
    for (int k = r; k >= 0; --k) {
        addRow(left, right);
        left = Step(6, left, F);
        right = Step(1, right, F);
    }
    return cells;
}

std::string CellId(int x, int y) {
    std::string id = std::to_string(x);
    id += '*';
    id += std::to_string(y);
    return id;
}

namespace {

bool ParseCanonicalInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    std::size_t digits = text[0] == '-' ? 1 : 0;
    if (digits == text.size()) return false;
    // Leading zeros and "-0" are not how an ID is written.
    if (text[digits] == '0' && (text.size() > digits + 1 || digits == 1)) return false;
    for (std::size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

bool ParseCellId(std::string_view id, int& x, int& y) {
    const auto star = id.find('*');
    if (star == std::string_view::npos) return false;
    return ParseCanonicalInt(id.substr(0, star), x) && ParseCanonicalInt(id.substr(star + 1), y);
}

}  // namespace BubblesCore::HexGrid
