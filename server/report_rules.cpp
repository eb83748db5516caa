#include "server/report_rules.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "server/ball_energy.hpp"

namespace server {
namespace {

using common::Json;

constexpr double kAmountSlack = 1e-6;
constexpr int kOriginShot = 1;
constexpr int kOriginTurntable = 2;
constexpr int kOriginLuckyFree = 3;
constexpr int kMoney = 1;
constexpr int kChip = 2;
constexpr int kBall = 1001;

bool ReadWhole(const Json& object, const char* key, std::int64_t& out) {
    auto it = object.find(key);
    if (it == object.end()) return false;
    std::string text = common::TextForm(*it);
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

bool ReadAmount(const Json& object, double& out) {
    auto it = object.find("amount");
    if (it == object.end()) return false;
    if (it->is_number()) {
        out = it->get<double>();
    } else if (it->is_string()) {
        std::istringstream in(it->get<std::string>());
        in.imbue(std::locale::classic());
        if (!(in >> out) || !in.eof()) return false;
    } else {
        return false;
    }
    return std::isfinite(out) && out >= 0;
}

bool Fail(std::string& reason, std::string text) {
    reason = std::move(text);
    return false;
}

std::string Num(double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

bool SameAmount(double a, double b) { return std::fabs(a - b) <= kAmountSlack * std::max(1.0, std::fabs(b)); }

void CreditPrize(PlayerRecord& player, int type, double amount) {
    if (type == kMoney) {
        player.money += amount;
    } else if (type == kChip) {
        player.chips += amount;
    } else if (type == kBall) {
        player.diceExtra += static_cast<int>(amount);
    } else if (type >= 2001 && type <= 2025) {
        Json fruits;
        if (!common::TryParseJson(player.fruitsJson, fruits) || !fruits.is_object())
            fruits = Json::object();
        std::string key = std::to_string(type);
        std::int64_t owned = 0;
        if (fruits.contains(key)) ReadWhole(fruits, key.c_str(), owned);
        fruits[key] = owned + static_cast<std::int64_t>(amount);
        player.fruitsJson = fruits.dump();
    }
}

// True when entry `index` of `section` can come out of the weighted draw: a
// positive weight, or the first entry, which the draw also returns for a
// roll of exactly 0.
bool Drawable(const RewardSection& section, std::size_t index) {
    return index == 0 || section.entries[index].createWeight > 0;
}

bool TableCanGive(const std::vector<RewardSection>& sections, double condition,
                  const ReportPrize& prize) {
    int index = PickSectionIndex(sections, condition);
    if (index < 0) return false;
    const RewardSection& section = sections[std::size_t(index)];
    for (std::size_t i = 0; i < section.entries.size(); ++i) {
        const RewardEntry& e = section.entries[i];
        if (Drawable(section, i) && e.type == prize.type && e.level == prize.level &&
            SameAmount(prize.amount, e.amount))
            return true;
    }
    return false;
}

bool CheckShot(const ServerConfig& config, PlayerRecord& player, const RewardReport& report,
               const ReportContext& context, std::string& reason) {
    if (report.bubbleNum < 0 || report.bubbleNum > config.maxBubblesPerShot)
        return Fail(reason, "bubble_num " + std::to_string(report.bubbleNum) + " is impossible");
    double coins = 0, dollars = 0;
    bool sawCoins = false, sawDollars = false;
    for (const auto& prize : report.prizes) {
        if (prize.type == kChip && !sawCoins) {
            sawCoins = true;
            coins = prize.amount;
        } else if (prize.type == kMoney && !sawDollars) {
            sawDollars = true;
            dollars = prize.amount;
        } else {
            return Fail(reason, "a shot cannot pay type " + std::to_string(prize.type));
        }
    }
    double coinLimit = report.bubbleNum * std::max(config.matchCoin, config.fallCoin);
    if (coins > coinLimit + kAmountSlack * std::max(1.0, coinLimit))
        return Fail(reason, "coins " + Num(coins) + " above " + std::to_string(report.bubbleNum) +
                                " bubbles x " + Num(std::max(config.matchCoin, config.fallCoin)));
    double dollarLimit = report.bubbleNum * 0.01;
    if (dollars > dollarLimit + kAmountSlack)
        return Fail(reason, "prop-time dollars " + Num(dollars) + " above " +
                                std::to_string(report.bubbleNum) + " bubbles x 0.01");
    PlayerRecord updated = player;
    if (!SpendBall(updated, config, context.now)) return Fail(reason, "no ball left for the shot");
    updated.chips += coins;
    updated.money += dollars;
    updated.luckyCount = std::min(updated.luckyCount + report.bubbleNum, config.luckyFreeCondition);
    player = std::move(updated);
    return true;
}

bool CheckTurntable(const ServerConfig& config, PlayerRecord& player, const RewardReport& report,
                    const ReportContext& context, std::string& reason) {
    if (report.prizes.size() != 1) return Fail(reason, "a spin pays exactly one prize");
    const ReportPrize& prize = report.prizes.front();
    bool freeSpin = report.freeTurntable != 0;
    if (freeSpin && (config.dailyFreeTurntable == 0 || player.freeTurntableUsed != 0))
        return Fail(reason, "the free spin of the day is already used");

    PlayerRecord updated = player;
    if (prize.fixedNum != 0) {
        if (!config.fixedTurntable ||
            updated.fixedRewardsPaid >= int(config.fixedTurntable->size()))
            return Fail(reason, "no fixed prize is queued");
        const FixedRewardEntry& head = (*config.fixedTurntable)[std::size_t(updated.fixedRewardsPaid)];
        if (head.type != prize.type || head.level != prize.level || head.fixedNum != prize.fixedNum ||
            !SameAmount(prize.amount, head.amount))
            return Fail(reason, "the prize is not the head of the fixed queue");
        ++updated.fixedRewardsPaid;
    } else {
        const auto& sections = config.rewardTables.at("2");
        if (!TableCanGive(sections, player.money, prize) &&
            !TableCanGive(sections, player.money + context.frozenMoney, prize))
            return Fail(reason, "the turntable tables cannot give type " +
                                    std::to_string(prize.type) + " amount " + Num(prize.amount));
    }
    if (freeSpin) updated.freeTurntableUsed = 1;
    CreditPrize(updated, prize.type, prize.amount);
    player = std::move(updated);
    return true;
}

bool CheckLuckyFree(const ServerConfig& config, PlayerRecord& player, const RewardReport& report,
                    const ReportContext& context, std::string& reason) {
    if (config.luckyFreeMode != 1) return Fail(reason, "the lucky-free spin is switched off");
    if (report.prizes.size() != 1) return Fail(reason, "a spin pays exactly one prize");
    if (player.luckyStatus == 2) return Fail(reason, "the lucky-free spin of the day is already used");
    if (player.luckyCount < config.luckyFreeCondition)
        return Fail(reason, "only " + std::to_string(player.luckyCount) + " of " +
                                std::to_string(config.luckyFreeCondition) +
                                " bubbles cleared today");
    const ReportPrize& prize = report.prizes.front();
    const auto& sections = config.rewardTables.at("3");
    if (!TableCanGive(sections, player.money, prize) &&
        !TableCanGive(sections, player.money + context.frozenMoney, prize))
        return Fail(reason, "the lucky-free tables cannot give type " + std::to_string(prize.type) +
                                " amount " + Num(prize.amount));
    player.luckyStatus = 2;
    CreditPrize(player, prize.type, prize.amount);
    return true;
}

}  // namespace

bool ParseRewardReport(const Json& json, RewardReport& out, bool& guidKnown, std::string& reason) {
    guidKnown = false;
    if (!json.is_object()) return Fail(reason, "report is not an object");
    std::int64_t guid = 0;
    if (!ReadWhole(json, "guid", guid) || guid < 1 || guid > 2147483647)
        return Fail(reason, "report has no usable guid");
    out.guid = guid;
    guidKnown = true;

    std::int64_t origin = 0, bubbles = 0, freeSpin = 0;
    if (!ReadWhole(json, "origin", origin)) return Fail(reason, "report has no origin");
    if (!ReadWhole(json, "bubble_num", bubbles) || bubbles < INT32_MIN || bubbles > INT32_MAX)
        return Fail(reason, "report has no bubble_num");
    if (!ReadWhole(json, "free_turntable", freeSpin)) return Fail(reason, "report has no free_turntable");
    out.origin = int(origin);
    out.bubbleNum = int(bubbles);
    out.freeTurntable = freeSpin != 0 ? 1 : 0;

    auto rewards = json.find("rewards");
    if (rewards == json.end() || !rewards->is_array()) return Fail(reason, "report has no rewards list");
    out.prizes.clear();
    for (const auto& r : *rewards) {
        ReportPrize prize;
        std::int64_t type = 0, level = 0, fixed = 0;
        if (!r.is_object() || !ReadWhole(r, "type", type) || !ReadAmount(r, prize.amount))
            return Fail(reason, "a prize has no type or amount");
        if (r.contains("level") && !ReadWhole(r, "level", level)) return Fail(reason, "a prize level is not a number");
        if (r.contains("fixed_num") && !ReadWhole(r, "fixed_num", fixed))
            return Fail(reason, "a prize fixed_num is not a number");
        if (type < 0 || type > INT32_MAX || level < 0 || level > 3 || fixed < 0 || fixed > INT32_MAX)
            return Fail(reason, "a prize field is out of range");
        prize.type = int(type);
        prize.level = int(level);
        prize.fixedNum = int(fixed);
        out.prizes.push_back(prize);
    }
    return true;
}

bool ApplyRewardReport(const ServerConfig& config, PlayerRecord& player, const RewardReport& report,
                       const ReportContext& context, std::string& reason) {
    switch (report.origin) {
        case kOriginShot: return CheckShot(config, player, report, context, reason);
        case kOriginTurntable: return CheckTurntable(config, player, report, context, reason);
        case kOriginLuckyFree: return CheckLuckyFree(config, player, report, context, reason);
        default: return Fail(reason, "origin " + std::to_string(report.origin) + " pays nothing");
    }
}

int PickSectionIndex(const std::vector<RewardSection>& sections, double condition) {
    for (int i = int(sections.size()) - 1; i >= 0; --i)
        if (sections[std::size_t(i)].threshold <= condition) return i;
    return -1;
}

std::int64_t DayIndex(const ServerConfig& config, std::int64_t now) {
    std::int64_t shifted = now + config.dayOffsetSeconds;
    std::int64_t day = shifted / 86400;
    if (shifted % 86400 < 0) --day;
    return day;
}

void RollDailyCounters(PlayerRecord& player, const ServerConfig& config, std::int64_t now) {
    std::int64_t day = DayIndex(config, now);
    if (player.day == day) return;
    player.day = day;
    player.adRefillsLeft = config.dailyAdRefills;
    player.luckyCount = 0;
    player.luckyStatus = 0;
    player.freeTurntableUsed = 0;
}

int LuckyFreeStatus(const PlayerRecord& player, const ServerConfig& config) {
    if (player.luckyStatus == 2) return 2;
    return player.luckyCount >= config.luckyFreeCondition ? 1 : 0;
}

}  // namespace server
