#include "economy/reward_datas.hpp"

#include "common/log.hpp"
#include "economy/pick_helper.hpp"
#include "engine/resources/resources.hpp"

namespace economy {
namespace {

std::string IntList(const std::vector<int>& v) {
    std::string text = "[";
    for (std::size_t i = 0; i < v.size(); ++i) text += (i ? "," : "") + std::to_string(v[i]);
    return text + "]";
}

// A whole-number threshold key ("20"); false for anything else.
bool ParseThreshold(const std::string& key, int& out) {
    // Without this test an empty key would pass as 0, since strtol stops at once and the end
    // pointer then equals the end of the text.
    if (key.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(key.c_str(), &end, 10);
    // The whole key must be consumed, so "20x" fails because parsing stops at the x. The range
    // test keeps the cast to int below from changing the value.
    if (end != key.c_str() + key.size() || v < -2147483647L || v > 2147483647L) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

void RewardDatas::Init() {
    _RewardIconsAtlas = engine::Resources::LoadAtlas(ICON_ATLAS);
    // A missing atlas is not fatal: GetRewardIcon then returns null for each name.
    if (!_RewardIconsAtlas) common::LogWarning(std::string("no reward icons at ") + ICON_ATLAS);
}

void RewardDatas::DealMsg(const common::InnerMsg& msg) {
    using common::InnerMessageType;
    if (msg.msgType == InnerMessageType::RewardConfig) {
        // One message carries both sources under their own keys. Each is built separately, so a
        // malformed section in one leaves the other usable.
        ConfigRewardData(RewardGetterSource::turntable, msg.data);
        ConfigRewardData(RewardGetterSource::luckyTurntable, msg.data);
    } else if (msg.msgType == InnerMessageType::FixedAward) {
        common::LogInfo("FixedAward");
        ConfigFixedRewardData(RewardGetterSource::turntable, msg.data);
    }
}

void RewardDatas::ConfigRewardData(RewardGetterSource source, const common::Json& normal_reward) {
    const std::string key = SourceKey(source);
    if (_SectionArrayDic.count(source)) return;  // built once per run
    if (!normal_reward.is_object() || !normal_reward.contains(key) || !normal_reward[key].is_object()) {
        common::LogWarning("reward tables: no section object for source " + key + "; that turntable offers no spin");
        return;
    }
    std::vector<int> thresholds;
    std::map<int, std::vector<OriginalReward>> entries;
    std::map<int, std::vector<int>> weights;
    std::map<int, std::vector<int>> showWeights;
    const common::Json& sections = normal_reward[key];
    std::size_t sectionsLeft = common::EntriesToRead(sections, kMaxSections, "reward tables of source " + key);
    for (const auto& [thresholdKey, list] : sections.items()) {
        if (sectionsLeft-- == 0) break;
        int threshold = 0;
        if (!ParseThreshold(thresholdKey, threshold) || !list.is_array()) {
            common::LogError("reward tables: section \"" + thresholdKey + "\" of source " + key +
                             " is malformed; the tables of that source are not used");
            return;
        }
        thresholds.push_back(threshold);
        auto& e = entries[threshold];
        auto& w = weights[threshold];
        auto& sw = showWeights[threshold];
        const std::size_t count =
            common::EntriesToRead(list, kMaxSectionEntries, "reward section " + thresholdKey + " of source " + key);
        for (std::size_t i = 0; i < count; ++i) {
            const common::Json& item = list[i];
            OriginalReward record;
            std::string error;
            if (!OriginalReward::FromJson(item, record, error)) {
                common::LogError("reward tables: " + error + "; entry skipped");
                continue;
            }
            if (!IsRewardCategory(record.type)) {
                common::LogInfo("不包含：" + std::to_string(record.type));
                continue;
            }
            e.push_back(record);
            w.push_back(record.create_weight);
            sw.push_back(record.show_weight);
        }
    }
    _SectionArrayDic[source] = std::move(thresholds);
    _OriginalConfigDic[source] = std::move(entries);
    _WeightArray[source] = std::move(weights);
    _ShowWeightArray[source] = std::move(showWeights);
}

void RewardDatas::ConfigFixedRewardData(RewardGetterSource source, const common::Json& fixed_reward) {
    const std::string key = SourceKey(source);
    if (!fixed_reward.is_object() || !fixed_reward.contains(key)) return;
    const common::Json& list = fixed_reward[key];
    if (!list.is_array() || list.empty()) return;
    // A queue made afresh from each login: a conversation tried again hands
    // over the same list, and appending it would show and credit those
    // prizes twice.
    auto& queue = _FixedConfigDic[source];
    queue.clear();
    for (const auto& item : list) {
        OriginalFixedReward record;
        std::string error;
        if (!OriginalFixedReward::FromJson(item, record, error)) {
            common::LogError("fixed rewards: " + error + "; entry skipped");
            continue;
        }
        if (!IsRewardCategory(record.type)) {
            common::LogInfo("不包含：" + std::to_string(record.type));
            continue;
        }
        queue.emplace_back(record);
    }
}

// Shared by CanDraw and the draws, so they agree on when a prize is possible. A returned threshold
// guarantees at least one entry in that section.
std::optional<int> RewardDatas::FindThreshold(float condition, RewardGetterSource source) {
    auto it = _SectionArrayDic.find(source);
    if (it == _SectionArrayDic.end()) {
        common::LogWarning("reward tables: source " + SourceName(source) + " has no tables; no prize");
        return std::nullopt;
    }
    const int threshold = PickHelper::PickSection(condition, it->second);
    // A negative result alone does not prove that no section applies, since a threshold may itself
    // be negative. With a first threshold of -10 and condition -5, a result of -10 is kept; with a
    // first threshold of 0 and condition -5, there is no prize.
    if (threshold < 0 && (it->second.empty() || it->second.front() > condition)) {
        common::LogWarning("reward tables: the condition is below every section of " + SourceName(source) +
                           "; no prize");
        return std::nullopt;
    }
    // Indexing creates an empty list for a threshold without one, which the next test then treats
    // as a section without entries.
    const auto& entries = _OriginalConfigDic[source][threshold];
    if (entries.empty()) {
        common::LogWarning("reward tables: section " + std::to_string(threshold) + " of " + SourceName(source) +
                           " has no entries; no prize");
        return std::nullopt;
    }
    return threshold;
}

bool RewardDatas::GetAFixedReward(RewardGetterSource source, Reward& reward) {
    auto it = _FixedConfigDic.find(source);
    if (it == _FixedConfigDic.end() || it->second.empty()) {
        common::LogInfo("No " + SourceName(source) + " fixed reward");
        return false;
    }
    // Copies the head and leaves it queued, so repeated calls give the same prize until
    // ReleaseFixedReward removes it.
    reward = it->second.front();
    return true;
}

void RewardDatas::ReleaseFixedReward(RewardGetterSource source) {
    auto it = _FixedConfigDic.find(source);
    // Uses the iterator rather than indexing, so a source without a queue counts as 0 and gets no
    // empty queue. Releasing then only logs.
    const std::size_t before = it == _FixedConfigDic.end() ? 0 : it->second.size();
    common::LogInfo("1111_FixedConfigDic[getterSource] count:" + std::to_string(before));
    if (before == 0) common::LogInfo("No " + SourceName(source) + " fixed reward");
    else it->second.pop_front();
    common::LogInfo("_FixedConfigDic[getterSource] count:" +
                    std::to_string(it == _FixedConfigDic.end() ? 0 : it->second.size()));
}

std::optional<Reward> RewardDatas::GetRewardByConfig(float condition, RewardGetterSource source) {
    const auto threshold = FindThreshold(condition, source);
    if (!threshold) return std::nullopt;
    const auto& entries = _OriginalConfigDic[source][*threshold];
    const auto& weights = _WeightArray[source][*threshold];
    common::LogInfo("weightArr:" + IntList(weights));
    const int i = PickHelper::RandomIndexByWeight(weights);
    // A negative index means nothing could be picked, and must not reach the cast below.
    if (i < 0) return std::nullopt;
    Reward reward(entries[static_cast<std::size_t>(i)]);
    // Remembers the table position, which GetARewardWithShowList hands to the picking of the
    // decoys.
    reward._index = i;
    reward.step = 0;
    return reward;
}

std::optional<Reward> RewardDatas::GetAReward(float condition, RewardGetterSource source) {
    Reward fixed;
    // A waiting fixed prize wins whatever the condition is, even for a source without weighted
    // tables.
    if (GetAFixedReward(source, fixed)) return fixed;
    return GetRewardByConfig(condition, source);
}

std::vector<Reward> RewardDatas::GetARewardWithShowList(float condition, int count, RewardGetterSource source) {
    if (count < 1) return {};
    // The section is checked before the prize because the decoys come from it. A waiting fixed
    // prize therefore yields no list either when no section applies.
    const auto threshold = FindThreshold(condition, source);
    if (!threshold) return {};
    const auto prize = GetAReward(condition, source);
    if (!prize) return {};
    const auto& entries = _OriginalConfigDic[source][*threshold];
    std::vector<Reward> list{*prize};
    // The prize already fills one place, so a count of 8 asks for 7 decoys, picked by the show
    // weights instead of the create weights.
    for (int index :
         PickHelper::RandomShowArrayByWeight(count - 1, _ShowWeightArray[source][*threshold], true, prize->_index)) {
        // A negative index falls back to entry 0, which exists because FindThreshold rejects empty
        // sections.
        Reward decoy(entries[static_cast<std::size_t>(index < 0 ? 0 : index)]);
        decoy.step = 0;
        decoy._index = -1;
        list.push_back(decoy);
    }
    return list;
}

engine::SpritePtr RewardDatas::GetRewardIcon(const std::string& name) {
    if (!_RewardIconsAtlas) return nullptr;
    auto sprite = _RewardIconsAtlas->GetSprite(name);
    if (!sprite) common::LogWarning("no reward icon " + name);
    return sprite;
}

std::string RewardDatas::GetMoneyRewardIconName(bool isPropTime) { return isPropTime ? "money_icon_3" : "money_icon"; }

std::string RewardDatas::GetFruitRewardIconName(RewardCategory category) { return CategoryName(category) + "_icon"; }

// Clearing the threshold lists is what lets ConfigRewardData build a source again. The icon atlas
// stays loaded.
void RewardDatas::ResetForTests() {
    _SectionArrayDic.clear();
    _OriginalConfigDic.clear();
    _WeightArray.clear();
    _ShowWeightArray.clear();
    _FixedConfigDic.clear();
}

}  // namespace economy
