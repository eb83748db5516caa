#include "board/map_datas.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "board/node_manager.hpp"
#include "common/log.hpp"
#include "common/random.hpp"

namespace BubblesCore {
namespace {

// Empty until SetMoneySource runs, so callers must test it before calling it; GetMapConfigData
// falls back to 0.
std::function<float()>& MoneySource() {
    static std::function<float()> source;
    return source;
}

// The result is a view into the caller's characters and must not outlive them. The casts matter
// because std::isspace is undefined for negative char values, which bytes outside ASCII can
// produce.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// from_chars stops at the first character it can't use, so the end-pointer test is what refuses
// "12a" or "1.5". " 12 " gives 12; a number too large for int fails through ec.
bool ParseWholeText(std::string_view text, int& out) {
    text = Trim(text);
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// A number, or a text holding one; fractions are refused.
bool ReadWholeNumber(const common::Json& v, int& out) {
    if (v.is_number_integer()) {
        // Read wide and range-checked before narrowing, so 3000000000 is refused instead of
        // wrapping.
        const auto n = v.get<long long>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(n);
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 3.0 passes as 3 and 3.5 fails. NaN fails the first test and infinity the second; the
        // bound must come before the cast, since converting an out-of-range double to int is
        // undefined.
        if (d != std::floor(d) || std::fabs(d) > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(d);
        return true;
    }
    if (v.is_string()) return ParseWholeText(v.get<std::string>(), out);
    return false;
}

// from_chars also accepts "inf" and "nan", hence the isfinite test; those could not be ordered or
// matched as thresholds. On false, out may already have been written, so callers use it only on
// true.
bool ParseThreshold(std::string_view key, float& out) {
    key = Trim(key);
    if (key.empty()) return false;
    auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), out);
    return ec == std::errc() && ptr == key.data() + key.size() && std::isfinite(out);
}

// Shortest plain decimal text that reads back to the same float: 5 → "5", 10.5 → "10.5".
std::string PlainText(float value) {
    // In fixed form the largest float takes 39 digits and the tiniest ones fewer than 60
    // characters, so 64 holds every finite value.
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buf, ptr);
}

bool ReadRegion(const std::string& key, const common::Json& value, MapDatas::CheckPointModel& model,
                std::string& error) {
    if (!value.is_object()) {
        error = "is not an object";
        return false;
    }
    const auto levels = value.find("levels");
    if (levels == value.end() || !(levels->is_string() || levels->is_number_integer())) {
        error = "has no \"levels\" text";
        return false;
    }
    model.levels = levels->is_string() ? levels->get<std::string>() : std::to_string(levels->get<long long>());
    if (const auto item = value.find("item"); item != value.end() && !ReadWholeNumber(*item, model.item)) {
        error = "\"item\" is not a whole number";
        return false;
    }
    if (model.item < 0) {
        error = "\"item\" is negative";
        return false;
    }
    // Each item is a draw when a chunk loads; a chunk holds a few hundred
    // bubbles at most, so more props than this could never be placed.
    if (model.item > MapDatas::kMaxItems) {
        common::LogWarning("checkpoint: region \"" + key + "\" asks for " + std::to_string(model.item) +
                           " props a chunk; " + std::to_string(MapDatas::kMaxItems) + " are drawn");
        model.item = MapDatas::kMaxItems;
    }
    const auto weights = value.find("weights");
    if (weights == value.end()) return true;
    if (!weights->is_array()) {
        error = "\"weights\" is not an array";
        return false;
    }
    for (const auto& entry : *weights) {
        int type = 0;
        int weight = 0;
        if (!entry.is_object() || !entry.contains("type") || !entry.contains("weight") ||
            !ReadWholeNumber(entry["type"], type) || !ReadWholeNumber(entry["weight"], weight)) {
            error = "a \"weights\" entry needs a whole \"type\" and \"weight\"";
            return false;
        }
        if (weight < 0) {
            error = "a \"weights\" entry has a negative weight";
            return false;
        }
        // Only props are drawn into a chunk; colour entries are skipped.
        if (type != static_cast<int>(NodeType::BOMB) && type != static_cast<int>(NodeType::ANY)) continue;
        model.weights.push_back({static_cast<NodeType>(type), weight});
    }
    return true;
}

// The result is never empty, because the text after the last comma is stored before the loop ends:
// "1, 2," gives "1", "2" and an empty entry. GetMapConfigData relies on this when it takes
// configured.front().
std::vector<std::string> SplitLevels(const std::string& levels) {
    std::vector<std::string> entries;
    std::string_view rest = levels;
    while (true) {
        const auto comma = rest.find(',');
        entries.emplace_back(Trim(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return entries;
}

}  // namespace

MapDatas::CheckPointTable& MapDatas::CheckPoints() {
    static CheckPointTable table;
    return table;
}

void MapDatas::ClearCheckPoints() { CheckPoints().Clear(); }

void MapDatas::SetMoneySource(std::function<float()> source) { MoneySource() = std::move(source); }

void MapDatas::DealMsg(const common::InnerMsg& msg) {
    if (msg.msgType != common::InnerMessageType::Checkpoint) return;
    if (!msg.data.is_object()) {
        common::LogError("checkpoint: the configuration is not an object; ignored");
        return;
    }
    // Read everything first so a bad region leaves the held configuration whole.
    std::vector<std::pair<std::string, CheckPointModel>> regions;
    for (const auto& [key, value] : msg.data.items()) {
        CheckPointModel model;
        std::string error;
        if (!ReadRegion(key, value, model, error)) {
            common::LogError("checkpoint: region \"" + key + "\" " + error + "; configuration ignored");
            return;
        }
        float threshold = 0;
        // Lookups use text rebuilt from the float, so a key must survive the round trip. "10.50"
        // parses to 10.5, which is looked up as "10.5" and misses this entry. Such a region is
        // still stored.
        if (!ParseThreshold(key, threshold) || PlainText(threshold) != key)
            common::LogWarning("checkpoint: region key \"" + key +
                               "\" is not a threshold in plain form and will never be chosen");
        regions.emplace_back(key, std::move(model));
    }
    // This merges: regions absent from the message stay held, so a message with only "40" leaves
    // an earlier "0" in place.
    for (auto& [key, model] : regions) {
        if (CheckPointModel* held = CheckPoints().Find(key))
            *held = std::move(model);
        else
            CheckPoints().Insert(key, std::move(model));
    }
}

bool MapDatas::NamesLoadableChunks(const common::Json& checkpoint, const std::vector<std::string>& mapNames,
                                   std::string& why) {
    if (!checkpoint.is_object() || checkpoint.empty()) {
        why = "the checkpoint configuration holds no regions";
        return false;
    }
    for (const auto& [key, value] : checkpoint.items()) {
        CheckPointModel model;
        std::string error;
        if (!ReadRegion(key, value, model, error)) {
            why = "checkpoint region \"" + key + "\" " + error;
            return false;
        }
        const std::vector<std::string> levels = SplitLevels(model.levels);
        const bool held = std::any_of(levels.begin(), levels.end(), [&](const std::string& level) {
            return std::find(mapNames.begin(), mapNames.end(), level) != mapNames.end();
        });
        if (!held) {
            why = "checkpoint region \"" + key + "\" names no level chunk the game holds";
            return false;
        }
    }
    return true;
}

// Sorted from high to low, the first threshold strictly below the balance wins. With keys "0",
// "10.5" and "40", a balance of 40 gives "10.5" and 41 gives "40"; a balance of 0 has none below
// and keeps the default "0".
std::string MapDatas::GetMapRegionWithDollar(float userMoney) {
    std::vector<float> thresholds;
    CheckPoints().ForEach([&](const std::string& key, const CheckPointModel&) {
        float t = 0;
        if (ParseThreshold(key, t)) thresholds.push_back(t);
    });
    std::sort(thresholds.begin(), thresholds.end(), std::greater<float>());
    std::string region = "0";
    for (float t : thresholds) {
        if (t < userMoney) {
            region = PlainText(t);
            break;
        }
    }
    common::LogInfo("当前区间：" + region);
    return region;
}

// levels must not be empty, since the result is used directly as an index; GetMapConfigData calls
// this only when something was kept.
int MapDatas::RandomMapIndex(const std::vector<std::string>& /*mapNames*/, const std::vector<std::string>& levels) {
    const int index = common::Random::Range(0, static_cast<int>(levels.size()));
    common::LogInfo("关卡：" + std::to_string(index));
    return index;
}

// Walks the running sum until it reaches r. BOMB 3 and ANY 1 give a total of 4: r of 1 to 3 picks
// BOMB, 4 picks ANY. As r starts at 1, an entry of weight 0 can't be picked.
NodeType MapDatas::GetRandomMapNode(const std::vector<CPWeights>& weights) {
    long long total = 0;
    for (const auto& w : weights) total += std::max(w.weight, 0);
    // The spare 1 keeps total + 1, the exclusive upper bound below, within int.
    if (total <= 0 || total > std::numeric_limits<int>::max() - 1) return NodeType::NoramlStart;
    const int r = common::Random::Range(1, static_cast<int>(total) + 1);
    long long sum = 0;
    for (const auto& w : weights) {
        sum += std::max(w.weight, 0);
        if (sum >= r) return w.type;
    }
    return NodeType::NoramlStart;
}

std::optional<int> MapDatas::GetMapConfigData(std::vector<NodeType>& nodeTypes,
                                              const std::vector<std::string>& mapNames) {
    const float money = MoneySource() ? MoneySource()() : 0.0f;
    const std::string region = GetMapRegionWithDollar(money);
    const CheckPointModel* model = CheckPoints().Find(region);
    if (!model) {
        common::LogError("GetMapConfigData: no checkpoint configuration for region \"" + region + "\"");
        return std::nullopt;
    }

    const std::vector<std::string> configured = SplitLevels(model->levels);
    std::vector<std::string> kept;
    for (const auto& entry : configured)
        if (std::find(mapNames.begin(), mapNames.end(), entry) != mapNames.end()) kept.push_back(entry);
    // Entries match mapNames as text, so "01" does not match "1". An entry listed twice is twice
    // as likely. When nothing matches, the first configured entry is tried anyway, and reading the
    // resource decides whether it exists.
    const std::string& entry = kept.empty() ? configured.front() : kept[RandomMapIndex(mapNames, kept)];
    int level = 0;
    if (!ParseWholeText(entry, level)) {
        common::LogError("GetMapConfigData: level \"" + entry + "\" of region \"" + region + "\" is not a number");
        return std::nullopt;
    }

    // Props are drawn only after the level is known to be usable, so a failure above leaves
    // nodeTypes as it was. Empty draws are dropped, so a chunk can get fewer props than item.
    for (int i = 0; i < model->item; ++i) {
        const NodeType t = GetRandomMapNode(model->weights);
        if (t != NodeType::NoramlStart) nodeTypes.push_back(t);
    }
    return level;
}

// The board is touched only in the last step, once the level, the source and the text are all
// there.
bool MapDatas::LoadNextChunk(NodeManager& board, const std::vector<std::string>& mapNames,
                             const LevelSource& source) {
    std::vector<NodeType> props;
    const std::optional<int> level = GetMapConfigData(props, mapNames);
    if (!level) return false;
    // Built from the parsed number, so an entry "03" reads "Levels/3".
    const std::string name = std::to_string(*level);
    common::LogInfo("LoadLevel-->:" + name);
    if (!source.readText) {
        common::LogError("LoadLevel: no level source is installed; level " + name + " not loaded");
        return false;
    }
    const auto text = source.readText("Levels/" + name);
    if (!text) {
        common::LogError("LoadLevel: level resource \"Levels/" + name + "\" not found");
        return false;
    }
    return board.LoadLevel(*text, props, name);
}

}  // namespace BubblesCore
