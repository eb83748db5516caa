/*
 * Keeps the owned fruit counts as a JSON object, replaced by incoming messages and raised by
 * prizes. Both paths end in RefreshFruitNum, which sends the number of owned kinds to the UI.
 */
#include "economy/fruit_data.hpp"

#include <cstdlib>

#include "common/log.hpp"
#include "ui/ui_manager.hpp"

namespace economy {
namespace {

// An owned count as a whole number; a value that is not one counts as 0.
long long WholeValue(const common::Json& v) {
    const std::string text = common::TextForm(v);
    // The whole text must be a number: "12x" and "3.5" both give 0.
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    return (text.empty() || end != text.c_str() + text.size()) ? 0 : n;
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
    // Only fruits already listed can grow; an unknown key is refused, not created. The reward's
    // fraction is dropped, so 2.9 adds 2.
    auto it = fruitDic.find(key);
    if (it == fruitDic.end()) {
        common::LogError("no fruit " + key + " in the collection; the prize is not added");
        return false;
    }
    *it = WholeValue(*it) + static_cast<long long>(rewardValue);
    RefreshFruitNum();
    return true;
}

}  // namespace economy
