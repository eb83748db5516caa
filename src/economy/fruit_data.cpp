#include "economy/fruit_data.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "common/log.hpp"
#include "common/reply_number.hpp"
#include "ui/ui_manager.hpp"

namespace economy {
namespace {

// The most of one fruit the album holds: far above any real collection, and
// a prize added to it cannot leave 64 bits.
constexpr long long kMaxFruit = static_cast<long long>(common::kMaxAmount);

// An owned count as a whole number; a value that is not one, or is outside
// 0 to kMaxFruit, counts as 0.
long long WholeValue(const common::Json& v) {
    const std::string text = common::TextForm(v);
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || end != text.c_str() + text.size() || n < 0 || n > kMaxFruit) return 0;
    return n;
}

}  // namespace

void FruitData::DealMsg(const common::InnerMsg& msg) {
    if (msg.msgType != common::InnerMessageType::Fruit) return;
    if (!msg.data.is_object()) {
        common::LogError("fruits is not an object");
        return;
    }
    // Replaces the collection without merging; a message that is not an object leaves the old one
    // in place.
    fruitDic = msg.data;
    RefreshFruitNum();
}

int FruitData::RefreshFruitNum() {
    int kinds = 0;
    // Counts kinds, not pieces: counts of 3, 0 and 2 give 2.
    for (const auto& [key, value] : fruitDic.items())
        if (WholeValue(value) > 0) ++kinds;
    ui::UIManager::CallUICmd(ui::UICommands::RefreshAllFruitNum, ui::UIArgs{std::to_string(kinds), 0.5f});
    return kinds;
}

bool FruitData::AddFruitNum(RewardCategory type, float rewardValue) {
    const std::string key = std::to_string(static_cast<int>(type));
    auto it = fruitDic.find(key);
    if (it == fruitDic.end()) {
        common::LogError("no fruit " + key + " in the collection; the prize is not added");
        return false;
    }
    const long long prize = rewardValue > 0 ? static_cast<long long>(std::min<double>(rewardValue, kMaxFruit)) : 0;
    *it = std::min(WholeValue(*it) + prize, kMaxFruit);
    RefreshFruitNum();
    return true;
}

}  // namespace economy
