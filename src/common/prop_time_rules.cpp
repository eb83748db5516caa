#include "common/prop_time_rules.hpp"

#include <algorithm>
#include <cstdlib>

#include "common/log.hpp"

namespace common {
namespace {

bool ParseWhole(const std::string& text, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size()) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

ConfigTable ParseConfigTable(const std::string& text) {
    ConfigTable table;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string piece = text.substr(start, comma - start);
        const std::size_t colon = piece.find(':');
        int threshold = 0;
        int value = 0;
        if (colon == std::string::npos || !ParseWhole(piece.substr(0, colon), threshold) ||
            !ParseWhole(piece.substr(colon + 1), value)) {
            LogError("malformed table \"" + text + "\"");
            return {};
        }
        table.emplace_back(threshold, value);
        start = comma + 1;
    }
    return table;
}

int GetConfigValue(double count, const ConfigTable& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i + 1 == table.size()) return table[i].second;
        if (count >= table[i].first && count < table[i + 1].first) return table[i].second;
    }
    return -1;
}

int PropTimePointsAfter(int points, int bubbles) {
    static const ConfigTable table = ParseConfigTable(kPropTimePointsTable);
    const int next = bubbles > 0 ? points + GetConfigValue(bubbles, table) : points - kNoMatchPoints;
    return std::max(next, 0);
}

int DollarChanceAt(double money) {
    static const ConfigTable table = ParseConfigTable(kDollarChanceTable);
    return GetConfigValue(money, table);
}

}  // namespace common
