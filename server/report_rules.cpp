#include "server/report_rules.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "server/ball_energy.hpp"

namespace server {
namespace {

using common::Json;

constexpr Micros kPropTimeDollar = Micros::Units(10'000);  // $0.01 per bubble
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

bool ReadAmount(const Json& object, Micros& out) {
    auto it = object.find("amount");
    if (it == object.end()) return false;
    bool read = it->is_number()   ? Micros::TryFromDouble(it->get<double>(), out)
                : it->is_string() ? Micros::Parse(it->get<std::string>(), out)
                                  : false;
    return read && out >= Micros{};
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

// Amounts from the game are float sums (seven 0.01s make 0.070000015), so a
// report may pass a limit or match a table entry by a millionth of its size.
Micros Slack(Micros limit) {
    return Micros::Units(std::max<std::int64_t>(1, std::max(Micros::kPerWhole, limit.units) / Micros::kPerWhole));
}

bool SameAmount(Micros a, Micros b) {
    Micros difference = a > b ? a - b : b - a;
    return difference <= Slack(b);
}

void CreditPrize(PlayerRecord& player, int type, Micros amount) {
    if (type == kMoney) {
        player.money += amount;
    } else if (type == kChip) {
        player.chips += amount;
    } else if (type == kBall) {
        player.diceExtra += static_cast<int>(amount.WholePart());
    } else if (type >= 2001 && type <= 2025) {
        Json fruits;
        if (!common::TryParseJson(player.fruitsJson, fruits) || !fruits.is_object())
            fruits = Json::object();
        std::string key = std::to_string(type);
        std::int64_t owned = 0;
        if (fruits.contains(key)) ReadWhole(fruits, key.c_str(), owned);
        fruits[key] = owned + amount.WholePart();
        player.fruitsJson = fruits.dump();
    }
}

// True when entry `index` of `section` can come out of the weighted draw: a
// positive weight, or the first entry, which the draw also returns for a
// roll of exactly 0.
bool Drawable(const RewardSection& section, std::size_t index) {
    return index == 0 || section.entries[index].createWeight > 0;
}

bool TableCanGive(const std::vector<RewardSection>& sections, Micros condition,
                  const ReportPrize& prize) {
    int index = PickSectionIndex(sections, condition);
    if (index < 0) return false;
    const RewardSection& section = sections[std::size_t(index)];
    for (std::size_t i = 0; i < section.entries.size(); ++i) {
        const RewardEntry& e = section.entries[i];
        if (Drawable(section, i) && e.type == prize.type && e.level == prize.level &&
            SameAmount(prize.amount, Micros::FromDouble(e.amount)))
            return true;
    }
    return false;
}

bool CheckShot(const ServerConfig& config, PlayerRecord& player, const RewardReport& report,
               const ReportContext& context, std::string& reason) {
    if (report.bubbleNum < 0 || report.bubbleNum > config.maxBubblesPerShot)
        return Fail(reason, "bubble_num " + std::to_string(report.bubbleNum) + " is impossible");
    Micros coins, dollars;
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
    double coinRate = std::max(config.matchCoin, config.fallCoin);
    Micros coinLimit = Micros::FromDouble(coinRate).Times(report.bubbleNum);
    if (coins > coinLimit + Slack(coinLimit))
        return Fail(reason, "coins " + coins.Text() + " above " + std::to_string(report.bubbleNum) +
                                " bubbles x " + Num(coinRate));
    Micros dollarLimit = kPropTimeDollar.Times(report.bubbleNum);
    if (dollars > dollarLimit + Micros::Units(1))
        return Fail(reason, "prop-time dollars " + dollars.Text() + " above " +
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
            !SameAmount(prize.amount, Micros::FromDouble(head.amount)))
            return Fail(reason, "the prize is not the head of the fixed queue");
        ++updated.fixedRewardsPaid;
    } else {
        const auto& sections = config.rewardTables.at("2");
        if (!TableCanGive(sections, player.money, prize) &&
            !TableCanGive(sections, player.money + context.frozenMoney, prize))
            return Fail(reason, "the turntable tables cannot give type " +
                                    std::to_string(prize.type) + " amount " + prize.amount.Text());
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
                                " amount " + prize.amount.Text());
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

int PickSectionIndex(const std::vector<RewardSection>& sections, Micros condition) {
    for (int i = int(sections.size()) - 1; i >= 0; --i)
        if (Micros::FromDouble(sections[std::size_t(i)].threshold) <= condition) return i;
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
