#include "server/server_config.hpp"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "common/log.hpp"
#include "common/paths.hpp"

namespace server {
namespace {

using common::Json;

// Reads values below one path, keeping the first problem with its full key.
class Reader {
public:
    // Holds a reference to the caller's string, which must outlive the reader and start out empty,
    // since text already there counts as the first problem.
    explicit Reader(std::string& error) : error_(error) {}

    // Always returns false, so a check can report and give up in one return statement. A later,
    // more general failure cannot overwrite the first one.
    bool Fail(const std::string& key, const std::string& problem) {
        if (error_.empty()) error_ = key + ": " + problem;
        return false;
    }

    // The pointer refers into the document itself, so it is valid only while that document lives
    // unchanged. A missing optional key gives null and records nothing.
    const Json* Child(const Json& node, const std::string& path, const char* key, bool required) {
        auto it = node.find(key);
        if (it == node.end()) {
            if (required) Fail(Join(path, key), "is missing");
            return nullptr;
        }
        return &*it;
    }

    // Accepts a JSON number or a text holding one, so 0.05 and "0.05" read alike. `out` is written
    // only on success, which leaves a field's default in place after a failure.
    bool Number(const Json& value, const std::string& key, double& out, double min, double max) {
        double v = 0;
        if (value.is_number()) {
            v = value.get<double>();
        } else if (value.is_string()) {
            const std::string& text = value.get_ref<const std::string&>();
            std::istringstream in(text);
            // The classic locale keeps the point as decimal separator whatever the process locale
            // is.
            in.imbue(std::locale::classic());
            // Reading must end exactly at the end of the text: "12" passes, while "12abc" and "12
            // " stop early and are refused.
            if (text.empty() || !(in >> v) || !in.eof()) return Fail(key, "must be a number");
        } else {
            return Fail(key, "must be a number");
        }
        // NaN compares false against both bounds and would slip through the range test, hence the
        // separate finite check.
        if (!std::isfinite(v) || v < min || v > max)
            return Fail(key, "must be a number from " + Text(min) + " to " + Text(max));
        out = v;
        return true;
    }

    // Goes through Number, so "30" and 30.0 are accepted and 30.5 is not. The range test comes
    // before the cast because converting a double outside the range of int is undefined.
    bool Int(const Json& value, const std::string& key, int& out, int min, int max) {
        double v = 0;
        if (!Number(value, key, v, min, max)) return false;
        if (v != std::floor(v))
            return Fail(key, "must be a whole number of at least " + std::to_string(min));
        out = static_cast<int>(v);
        return true;
    }

    bool NumberAt(const Json& node, const std::string& path, const char* key, double& out,
                  double min, double max) {
        const Json* v = Child(node, path, key, true);
        return v && Number(*v, Join(path, key), out, min, max);
    }

    bool IntAt(const Json& node, const std::string& path, const char* key, int& out, int min,
               int max) {
        const Json* v = Child(node, path, key, true);
        if (!v) return false;
        return Int(*v, Join(path, key), out, min, max);
    }

    bool TextAt(const Json& node, const std::string& path, const char* key, std::string& out) {
        const Json* v = Child(node, path, key, true);
        if (!v) return false;
        if (!v->is_string()) return Fail(Join(path, key), "must be a text");
        out = v->get<std::string>();
        return true;
    }

    // With `required` false, null means either absent or of the wrong type. Only the second leaves
    // an error, so callers of optional sections must look at the error text to tell them apart.
    const Json* ObjectAt(const Json& node, const std::string& path, const char* key,
                         bool required = true) {
        const Json* v = Child(node, path, key, required);
        if (!v) return nullptr;
        if (!v->is_object()) {
            Fail(Join(path, key), "must be an object");
            return nullptr;
        }
        return v;
    }

    const Json* ArrayAt(const Json& node, const std::string& path, const char* key) {
        const Json* v = Child(node, path, key, true);
        if (!v) return nullptr;
        if (!v->is_array()) {
            Fail(Join(path, key), "must be a list");
            return nullptr;
        }
        return v;
    }

    // An empty path marks the top level, so "rate_a" stays bare while "ball_energy" and
    // "recovery_num" become "ball_energy.recovery_num".
    static std::string Join(const std::string& path, const std::string& key) {
        return path.empty() ? key : path + "." + key;
    }

private:
    static std::string Text(double v) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << v;
        return out.str();
    }

    std::string& error_;
};

// Loose upper limit for amounts and thresholds that have no tighter one of their own.
constexpr double kBig = 1e12;
constexpr int kBigInt = std::numeric_limits<int>::max();

// Reads one source's table, an object whose member names are the thresholds and whose values are
// the prize lists. Sections are appended, so `out` must come in empty.
bool ParseSections(Reader& r, const Json& source, const std::string& path,
                   std::vector<RewardSection>& out) {
    // Minus infinity lets the first threshold be any accepted number, negative ones included.
    double previous = -std::numeric_limits<double>::infinity();
    for (auto it = source.begin(); it != source.end(); ++it) {
        std::string key = Reader::Join(path, it.key());
        RewardSection section;
        // The member name is wrapped as a JSON text so that Number can parse it like any other
        // numeric text.
        if (!r.Number(Json(it.key()), key, section.threshold, -kBig, kBig)) return false;
        // Compared as numbers, in the order the object yields its members: "50" then "200" passes,
        // while alphabetical order would put "200" first and be refused. Equal values spelled
        // differently, such as "10" and "10.0", fail too.
        if (section.threshold <= previous)
            return r.Fail(key, "thresholds must be listed in ascending order");
        previous = section.threshold;
        if (!it.value().is_array() || it.value().empty())
            return r.Fail(key, "must be a non-empty list of prizes");
        for (std::size_t i = 0; i < it.value().size(); ++i) {
            const Json& e = it.value()[i];
            std::string ekey = key + "[" + std::to_string(i) + "]";
            if (!e.is_object()) return r.Fail(ekey, "must be an object");
            RewardEntry entry;
            if (!r.IntAt(e, ekey, "type", entry.type, 0, kBigInt)) return false;
            if (!IsRewardCategory(entry.type))
                return r.Fail(ekey + ".type", "is not a reward category");
            if (!r.NumberAt(e, ekey, "amount", entry.amount, 0, kBig)) return false;
            if (!r.IntAt(e, ekey, "level", entry.level, 0, 3)) return false;
            if (!r.IntAt(e, ekey, "create_weight", entry.createWeight, 0, kBigInt)) return false;
            if (!r.IntAt(e, ekey, "show_weight", entry.showWeight, 0, kBigInt)) return false;
            section.entries.push_back(entry);
        }
        out.push_back(std::move(section));
    }
    if (out.empty()) return r.Fail(path, "must hold at least one section");
    return true;
}

// Keeps the listed order. Unlike a table section, an empty list is accepted; entries carry a
// fixed_num of at least 1 in place of the two weights.
bool ParseFixed(Reader& r, const Json& list, const std::string& path,
                std::vector<FixedRewardEntry>& out) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& e = list[i];
        std::string key = path + "[" + std::to_string(i) + "]";
        if (!e.is_object()) return r.Fail(key, "must be an object");
        FixedRewardEntry entry;
        if (!r.IntAt(e, key, "type", entry.type, 0, kBigInt)) return false;
        if (!IsRewardCategory(entry.type)) return r.Fail(key + ".type", "is not a reward category");
        if (!r.NumberAt(e, key, "amount", entry.amount, 0, kBig)) return false;
        if (!r.IntAt(e, key, "level", entry.level, 0, 3)) return false;
        if (!r.IntAt(e, key, "fixed_num", entry.fixedNum, 1, kBigInt)) return false;
        out.push_back(entry);
    }
    return true;
}

bool ParseCash(Reader& r, const Json& list, std::vector<CashOffer>& out) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& e = list[i];
        std::string key = "cash[" + std::to_string(i) + "]";
        if (!e.is_object()) return r.Fail(key, "must be an object");
        CashOffer offer;
        int stock = 0;
        if (!r.IntAt(e, key, "id", offer.id, 1, kBigInt)) return false;
        if (!r.IntAt(e, key, "in_type", offer.inType, 1, kBigInt)) return false;
        if (common::BoughtWithBalance(offer.inType)) {
            if (!r.NumberAt(e, key, "in_amount", offer.inAmount, 0.01, kBig)) return false;
        }
        if (!r.NumberAt(e, key, "out_amount", offer.outAmount, 0, kBig)) return false;
        if (!r.TextAt(e, key, "name", offer.name)) return false;
        if (!r.IntAt(e, key, "amount", stock, 0, kBigInt)) return false;
        if (!r.TextAt(e, key, "icon", offer.icon)) return false;
        for (const auto& other : out)
            if (other.id == offer.id) return r.Fail(key + ".id", "is used by another offer");
        out.push_back(std::move(offer));
    }
    return true;
}

}  // namespace

// Gatekeeper for both the drawn tables and the fixed queue. The 2000 group runs without a gap from
// 2000 to 2025, so 2026 is refused.
bool IsRewardCategory(int type) {
    return type == 0 || type == 1 || type == 2 || type == 1000 || type == 1001 || type == 2000 ||
           (type >= 2001 && type <= 2025) || type == 3000;
}

bool ParseServerConfig(const Json& doc, ServerConfig& out, std::string& error) {
    error.clear();
    Reader r(error);
    if (!doc.is_object()) return r.Fail("(top level)", "must be an object");
    ServerConfig c;

    const Json* version = r.ObjectAt(doc, "", "version");
    if (!version || !r.IntAt(*version, "version", "upgrade", c.upgrade, common::kUpgradeNone, common::kUpgradeOptional) ||
        !r.TextAt(*version, "version", "version", c.latestVersion) ||
        !r.TextAt(*version, "version", "url", c.upgradeUrl))
        return false;

    const Json* adUnit = r.ObjectAt(doc, "", "ad_unit");
    if (!adUnit) return false;
    c.adUnit = *adUnit;

    const Json* energy = r.ObjectAt(doc, "", "ball_energy");
    if (!energy || !r.IntAt(*energy, "ball_energy", "max_physical_strength", c.maxBalls, 1, 10000000) ||
        !r.IntAt(*energy, "ball_energy", "recovery_interval_time", c.recoveryIntervalSeconds, 1, 86400 * 7) ||
        !r.IntAt(*energy, "ball_energy", "recovery_num", c.recoveryNum, 0, 10000000) ||
        !r.IntAt(*energy, "ball_energy", "daily_ad_refills", c.dailyAdRefills, 0, 100000) ||
        !r.IntAt(*energy, "ball_energy", "clock_grace_seconds", c.clockGraceSeconds, 0, 3600))
        return false;

    const Json* lucky = r.ObjectAt(doc, "", "lucky_free");
    if (!lucky || !r.IntAt(*lucky, "lucky_free", "open_active_turntable", c.luckyFreeMode, 0, 1) ||
        !r.IntAt(*lucky, "lucky_free", "active_turntable_num", c.luckyFreeCondition, 1, 1000000))
        return false;

    const Json* tags = r.ObjectAt(doc, "", "abtest_tags");
    if (!tags) return false;
    for (auto it = tags->begin(); it != tags->end(); ++it) {
        std::string key = "abtest_tags." + it.key();
        if (!it.value().is_array() || it.value().empty())
            return r.Fail(key, "must be a non-empty list of group names");
        std::vector<std::string> groups;
        for (const auto& g : it.value()) {
            if (!g.is_string()) return r.Fail(key, "must list texts");
            groups.push_back(g.get<std::string>());
        }
        c.abtestTags.emplace_back(it.key(), std::move(groups));
    }

    if (!r.NumberAt(doc, "", "rate_a", c.rateA, 0, kBig) ||
        !r.NumberAt(doc, "", "rate_b", c.rateB, 0, kBig) ||
        !r.IntAt(doc, "", "nomoads", c.nomoads, 0, 1) ||
        !r.NumberAt(doc, "", "close_ad_delay", c.closeAdDelay, 0, 3600) ||
        !r.IntAt(doc, "", "daily_free_turntable", c.dailyFreeTurntable, 0, 1))
        return false;

    const Json* start = r.ObjectAt(doc, "", "start_balance");
    if (!start || !r.NumberAt(*start, "start_balance", "chips", c.startChips, 0, kBig) ||
        !r.NumberAt(*start, "start_balance", "money", c.startMoney, 0, kBig))
        return false;

    if (!r.NumberAt(doc, "", "match_coin", c.matchCoin, 0, 1e9) ||
        !r.NumberAt(doc, "", "fall_coin", c.fallCoin, 0, 1e9) ||
        !r.IntAt(doc, "", "cash_switch", c.cashSwitch, 0, 1) ||
        !r.IntAt(doc, "", "max_bubbles_per_shot", c.maxBubblesPerShot, 1, 1000000))
        return false;

    const Json* normal = r.ObjectAt(doc, "", "normal_reward");
    if (!normal) return false;
    for (const char* source : {"2", "3"}) {
        const Json* tables = r.ObjectAt(*normal, "normal_reward", source);
        if (!tables) return false;
        if (!ParseSections(r, *tables, std::string("normal_reward.") + source,
                           c.rewardTables[source]))
            return false;
    }
    c.normalRewardJson = *normal;

    if (const Json* fixed = r.ObjectAt(doc, "", "fixed_reward", false)) {
        std::vector<FixedRewardEntry> entries;
        if (fixed->contains("2")) {
            const Json* list = r.ArrayAt(*fixed, "fixed_reward", "2");
            if (!list || !ParseFixed(r, *list, "fixed_reward.2", entries)) return false;
        }
        c.fixedTurntable = std::move(entries);
    } else if (!error.empty()) {
        return false;
    }

    const Json* cash = r.ArrayAt(doc, "", "cash");
    if (!cash || !ParseCash(r, *cash, c.cash)) return false;
    c.cashJson = *cash;

    const Json* checkpoint = r.ObjectAt(doc, "", "checkpoint");
    if (!checkpoint) return false;
    if (!checkpoint->contains("0")) return r.Fail("checkpoint", "must hold the region \"0\"");
    c.checkpointJson = *checkpoint;

    const Json* worth = r.ObjectAt(doc, "", "ad_worth");
    if (!worth || !r.NumberAt(*worth, "ad_worth", "default", c.adWorthDefault, 0, 1e6))
        return false;
    if (const Json* bySource = r.ObjectAt(*worth, "ad_worth", "ad_source", false)) {
        for (auto it = bySource->begin(); it != bySource->end(); ++it) {
            double v = 0;
            if (!r.Number(it.value(), "ad_worth.ad_source." + it.key(), v, 0, 1e6)) return false;
            c.adWorthBySource[it.key()] = v;
        }
    } else if (!error.empty()) {
        return false;
    }

    double offset = 0;
    if (!r.NumberAt(doc, "", "day_offset_seconds", offset, -86400, 86400)) return false;
    c.dayOffsetSeconds = static_cast<std::int64_t>(offset);

    if (const Json* caps = r.ObjectAt(doc, "", "daily_caps", false)) {
        if (!r.IntAt(*caps, "daily_caps", "balls", c.dailyCaps.balls, 0, kBigInt) ||
            !r.NumberAt(*caps, "daily_caps", "coins", c.dailyCaps.coins, 0, 1e12) ||
            !r.NumberAt(*caps, "daily_caps", "dollars", c.dailyCaps.dollars, 0, 1e8) ||
            !r.IntAt(*caps, "daily_caps", "fruits", c.dailyCaps.fruits, 0, kBigInt))
            return false;
    } else if (!error.empty()) {
        return false;
    }

    if (const Json* newPlayers = r.Child(doc, "", "new_players_per_address_per_minute", false)) {
        if (!r.Int(*newPlayers, "new_players_per_address_per_minute", c.newPlayersPerAddressPerMinute, 1, 1000000))
            return false;
    }

    out = std::move(c);
    return true;
}

bool LoadServerConfigFile(const std::string& path, ServerConfig& out, std::string& error) {
    std::string text;
    if (!common::ReadWholeFile(path, text)) {
        error = path + ": cannot be read";
        return false;
    }
    Json doc;
    std::string parseError;
    if (!common::TryParseJson(text, doc, &parseError)) {
        error = path + ": not valid JSON: " + parseError;
        return false;
    }
    if (!ParseServerConfig(doc, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool LoadBundledConfig(ServerConfig& out, std::string& error) {
    Json doc;
    std::string parseError;
    if (!common::TryParseJson(BundledConfigText(), doc, &parseError)) {
        error = "bundled configuration: not valid JSON: " + parseError;
        return false;
    }
    std::string checkpointPath = common::Paths::FindAsset("config/checkpoint.json");
    if (!checkpointPath.empty()) {
        std::string text;
        Json checkpoint;
        if (common::ReadWholeFile(checkpointPath, text) && common::TryParseJson(text, checkpoint) &&
            checkpoint.is_object()) {
            doc["checkpoint"] = std::move(checkpoint);
        } else {
            common::LogWarning("vexel-server: " + checkpointPath +
                               " is not a JSON object; serving the bundled checkpoint table");
        }
    }
    if (!ParseServerConfig(doc, out, error)) {
        error = "bundled configuration: " + error;
        return false;
    }
    return true;
}

}  // namespace server
