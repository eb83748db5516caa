#include "server/report_rules.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "server/ball_energy.hpp"
#include "server/prize_check.hpp"

namespace server {
namespace {

using common::Json;

constexpr Micros kPropTimeDollar = Micros::Units(10'000);  // $0.01 per bubble
constexpr int kMoney = 1;
constexpr int kChip = 2;
constexpr int kBall = 1001;
// Balls and fruit won at once; far above any table.
constexpr std::int64_t kMaxWholePrize = 1'000'000;

// The text must be a whole number from end to end: "12" passes, while "12a", "1.5", "+5" and an
// empty text fail. After "12a" out already holds 12, so use it only when the result is true.
bool ReadWhole(const Json& object, const char* key, std::int64_t& out) {
    auto it = object.find(key);
    if (it == object.end()) return false;
    std::string text = common::TextForm(*it);
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

bool ReadWholeIn(const Json& object, const char* key, std::int64_t low, std::int64_t high,
                 std::int64_t& out) {
    return ReadWhole(object, key, out) && out >= low && out <= high;
}

// Takes the amount as a JSON number or a string. ParseMicros accepts no sign, so a negative amount
// fails here, and prize.exact records whether digits below a millionth were lost.
bool ReadAmount(const Json& object, ReportPrize& prize) {
    auto it = object.find("amount");
    if (it == object.end()) return false;
    if (it->is_number()) return ParseMicros(common::TextForm(*it), prize.amount, &prize.exact);
    if (it->is_string()) return ParseMicros(it->get<std::string>(), prize.amount, &prize.exact);
    return false;
}

bool Fail(std::string& reason, std::string text) {
    reason = std::move(text);
    return false;
}

bool CreditPrize(PlayerRecord& player, int type, Micros amount, std::string& reason) {
    // Applied to balls and fruit, not to money or chips. 2.5 is 2,500,000 units and leaves a
    // remainder of 500,000, so it is not whole.
    bool whole = amount.units % Micros::kPerWhole == 0 && amount.WholePart() <= kMaxWholePrize;
    std::int64_t count = amount.WholePart();
    if (type == kMoney) {
        player.money += amount;
    } else if (type == kChip) {
        player.chips += amount;
    } else if (type == kBall) {
        if (!whole) return Fail(reason, "balls come whole");
        // Added in 64 bits and capped, so a large balance stops at INT32_MAX instead of wrapping
        // to a negative count.
        player.diceExtra = int(std::min<std::int64_t>(std::int64_t(player.diceExtra) + count, INT32_MAX));
    } else if (type >= 2001 && type <= 2025) {
        if (!whole) return Fail(reason, "fruit comes whole");
        // Fruit is stored as a JSON object from type number to count. Text that does not parse to
        // an object is replaced by an empty one, and a type not yet owned counts from 0.
        Json fruits;
        if (!common::TryParseJson(player.fruitsJson, fruits) || !fruits.is_object())
            fruits = Json::object();
        std::string key = std::to_string(type);
        std::int64_t owned = 0;
        if (fruits.contains(key)) ReadWhole(fruits, key.c_str(), owned);
        fruits[key] = owned + count;
        player.fruitsJson = fruits.dump();
    } else {
        return Fail(reason, "type " + std::to_string(type) + " is no prize");
    }
    return true;
}

// True when entry `index` of `section` can come out of the weighted draw: a
// positive weight, or the first entry, which the draw also returns for a
// roll of exactly 0.
bool Drawable(const RewardSection& section, std::size_t index) {
    return index == 0 || section.entries[index].createWeight > 0;
}

// The section the draw uses at `condition` and the index of its entry that is
// `prize`, or null when the tables cannot give it.
const RewardSection* TableEntry(const std::vector<RewardSection>& sections, Micros condition,
                                const ReportPrize& prize, std::size_t& index) {
    int at = PickSectionIndex(sections, condition);
    if (at < 0) return nullptr;
    const RewardSection& section = sections[std::size_t(at)];
    for (std::size_t i = 0; i < section.entries.size(); ++i) {
        const RewardEntry& e = section.entries[i];
        if (Drawable(section, i) && e.type == prize.type && e.level == prize.level && prize.exact &&
            prize.amount == Micros::FromDouble(e.amount)) {
            index = i;
            return &section;
        }
    }
    return nullptr;
}

// Credits a table prize the player's balance (or the balance the game shows,
// frozen withdrawals included) can draw, and counts the claim for the prize
// check; false with the reason otherwise.
bool CreditTablePrize(const ServerConfig& config, const char* source, const char* what, PlayerRecord& player,
                      RuleState& rules, const ReportPrize& prize, const ReportContext& context,
                      std::string& reason) {
    const auto& sections = config.rewardTables.at(source);
    std::size_t index = 0;
    const RewardSection* section = TableEntry(sections, player.money, prize, index);
    if (!section) section = TableEntry(sections, player.money + context.frozenMoney, prize, index);
    if (!section)
        return Fail(reason, std::string("the ") + what + " tables cannot give type " + std::to_string(prize.type) +
                                " amount " + prize.amount.Text());
    if (!CreditPrize(player, prize.type, prize.amount, reason)) return false;
    RecordPrizeClaim(rules, source, *section, index);
    return true;
}

// Adds what a report credits to the day's totals; false with the reason when
// that would pass one of the configured caps.
bool WithinDailyCaps(const ServerConfig& config, RuleState& rules, const std::vector<ReportPrize>& prizes,
                     std::string& reason) {
    const DailyCaps& caps = config.dailyCaps;
    RuleState next = rules;
    for (const ReportPrize& prize : prizes) {
        if (prize.type == kMoney) next.dollarsToday += prize.amount;
        else if (prize.type == kChip) next.coinsToday += prize.amount;
        else if (prize.type == kBall) next.ballsToday += prize.amount.WholePart();
        else next.fruitsToday += prize.amount.WholePart();
    }
    if (next.dollarsToday > Micros::FromDouble(caps.dollars))
        return Fail(reason, "the daily cap of $" + Micros::FromDouble(caps.dollars).Text() + " is reached");
    if (next.coinsToday > Micros::FromDouble(caps.coins))
        return Fail(reason, "the daily cap of " + Micros::FromDouble(caps.coins).Text() + " coins is reached");
    if (next.ballsToday > caps.balls)
        return Fail(reason, "the daily cap of " + std::to_string(caps.balls) + " balls is reached");
    if (next.fruitsToday > caps.fruits)
        return Fail(reason, "the daily cap of " + std::to_string(caps.fruits) + " fruits is reached");
    rules = std::move(next);
    return true;
}

bool CheckShot(const ServerConfig& config, PlayerRecord& player, RuleState& rules, const RewardReport& report,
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
    // Only a credited shot moves the mirror on: points toward prop time cost
    // a ball each, as they do in the game, and a refused report buys nothing.
    RuleState updatedRules = rules;
    const ShotRuling ruling = AdvanceShot(updatedRules, report.bubbleNum, sawDollars, dollars, player.money);
    if (!ruling.refusal.empty()) return Fail(reason, ruling.refusal);

    Micros rate = Micros::FromDouble(std::max(config.matchCoin, config.fallCoin));
    if (coins > rate.Times(report.bubbleNum))
        return Fail(reason, "coins " + coins.Text() + " above " + std::to_string(report.bubbleNum) + " bubbles x " +
                      rate.Text());
    // Each dollar bubble of prop time pays 0.01.
    if (dollars > kPropTimeDollar.Times(report.bubbleNum))
        return Fail(reason, "prop-time dollars " + dollars.Text() + " above " + std::to_string(report.bubbleNum) +
                      " bubbles x 0.01");
    PlayerRecord updated = player;
    if (!SpendBall(updated, config, context.now)) return Fail(reason, "no ball left for the shot");
    if (!WithinDailyCaps(config, updatedRules, report.prizes, reason)) return false;
    updated.chips += coins;
    updated.money += dollars;
    updated.luckyCount = std::min(updated.luckyCount + report.bubbleNum, config.luckyFreeCondition);
    if (ruling.spinEarned && updated.spinShotsUnspent < INT32_MAX) ++updated.spinShotsUnspent;
    ++updatedRules.shots;
    updatedRules.bubbles += report.bubbleNum;
    player = std::move(updated);
    rules = std::move(updatedRules);
    return true;
}

bool CheckTurntable(const ServerConfig& config, PlayerRecord& player, RuleState& rules,
                    const RewardReport& report, const ReportContext& context, std::string& reason) {
    if (report.prizes.size() != 1) return Fail(reason, "a spin pays exactly one prize");
    const ReportPrize& prize = report.prizes.front();
    bool freeSpin = report.freeTurntable != 0;
    if (freeSpin && (config.dailyFreeTurntable == 0 || player.freeTurntableUsed != 0))
        return Fail(reason, "the free spin of the day is already used");

    // The wheel is offered after a shot of 7 or more bubbles outside prop
    // time; the daily free spin needs no advert but still follows such a
    // shot, so it uses one up when there is one, and pays without one so
    // that a shot credited elsewhere (another device, a lost report) cannot
    // cost the free spin.
    if (!freeSpin && player.spinShotsUnspent <= 0)
        return Fail(reason, "no shot of " + std::to_string(kSpinShotBubbles) +
                                " or more bubbles outside prop time is left to pay for the spin");

    PlayerRecord updated = player;
    RuleState updatedRules = rules;
    if (!WithinDailyCaps(config, updatedRules, report.prizes, reason)) return false;
    if (updated.spinShotsUnspent > 0) --updated.spinShotsUnspent;
    if (freeSpin) updated.freeTurntableUsed = 1;
    if (prize.fixedNum != 0) {
        if (!config.fixedTurntable ||
            updated.fixedRewardsPaid >= int(config.fixedTurntable->size()))
            return Fail(reason, "no fixed prize is queued");
        const FixedRewardEntry& head = (*config.fixedTurntable)[std::size_t(updated.fixedRewardsPaid)];
        if (head.type != prize.type || head.level != prize.level || head.fixedNum != prize.fixedNum ||
            !prize.exact || prize.amount != Micros::FromDouble(head.amount))
            return Fail(reason, "the prize is not the head of the fixed queue");
        ++updated.fixedRewardsPaid;
        if (!CreditPrize(updated, prize.type, prize.amount, reason)) return false;
    } else if (!CreditTablePrize(config, "2", "turntable", updated, updatedRules, prize, context, reason)) {
        return false;
    }
    player = std::move(updated);
    rules = std::move(updatedRules);
    return true;
}

bool CheckLuckyFree(const ServerConfig& config, PlayerRecord& player, RuleState& rules,
                    const RewardReport& report, const ReportContext& context, std::string& reason) {
    if (config.luckyFreeMode != common::kLuckyFreeSwitchedOn) return Fail(reason, "the lucky-free spin is switched off");
    if (report.prizes.size() != 1) return Fail(reason, "a spin pays exactly one prize");
    if (player.luckyStatus == common::kLuckyFreeSpun) return Fail(reason, "the lucky-free spin of the day is already used");
    if (player.luckyCount < config.luckyFreeCondition)
        return Fail(reason, "only " + std::to_string(player.luckyCount) + " of " +
                                std::to_string(config.luckyFreeCondition) +
                                " bubbles cleared today");
    PlayerRecord updated = player;
    RuleState updatedRules = rules;
    if (!WithinDailyCaps(config, updatedRules, report.prizes, reason)) return false;
    updated.luckyStatus = common::kLuckyFreeSpun;
    if (!CreditTablePrize(config, "3", "lucky-free", updated, updatedRules, report.prizes.front(), context, reason))
        return false;
    player = std::move(updated);
    rules = std::move(updatedRules);
    return true;
}

}  // namespace

// On failure out may be partly filled, so use its other fields only after true. The guid is the
// exception: once guidKnown is set, out.guid is good even if a later field is refused, so the
// caller can still tell which report failed.
bool ParseRewardReport(const Json& json, RewardReport& out, bool& guidKnown, std::string& reason) {
    guidKnown = false;
    if (!json.is_object()) return Fail(reason, "report is not an object");
    std::int64_t guid = 0;
    if (!ReadWhole(json, "guid", guid) || guid < 1 || guid > 2147483647)
        return Fail(reason, "report has no usable guid");
    out.guid = guid;
    guidKnown = true;

    // Every number is range-checked before it is narrowed.
    std::int64_t origin = 0, bubbles = 0, freeSpin = 0;
    if (!ReadWholeIn(json, "origin", kOriginShot, kOriginLuckyFree, origin))
        return Fail(reason, "report origin is missing or not 1, 2 or 3");
    if (!ReadWholeIn(json, "bubble_num", 0, INT32_MAX, bubbles))
        return Fail(reason, "report bubble_num is missing or out of range");
    // Required in every report, including shots, where CheckShot does not look at it.
    if (!ReadWholeIn(json, "free_turntable", 0, 1, freeSpin))
        return Fail(reason, "report free_turntable is missing or not 0 or 1");
    out.origin = int(origin);
    out.bubbleNum = int(bubbles);
    out.freeTurntable = int(freeSpin);

    auto rewards = json.find("rewards");
    if (rewards == json.end() || !rewards->is_array()) return Fail(reason, "report has no rewards list");
    if (rewards->size() > 8) return Fail(reason, "report has more prizes than any shot or spin pays");
    // Clears prizes left from an earlier use of the same object, which would otherwise be credited
    // again.
    out.prizes.clear();
    for (const auto& r : *rewards) {
        ReportPrize prize;
        // A missing level or fixed number stays 0, but one that is present and unreadable or out
        // of range refuses the report instead of falling back to 0.
        std::int64_t type = 0, level = 0, fixed = 0;
        if (!r.is_object() || !r.contains("type") || !r.contains("amount"))
            return Fail(reason, "a prize has no type or amount");
        if (!ReadWholeIn(r, "type", 0, INT32_MAX, type) || !ReadAmount(r, prize) ||
            (r.contains("level") && !ReadWholeIn(r, "level", 0, 3, level)) ||
            (r.contains("fixed_num") && !ReadWholeIn(r, "fixed_num", 0, INT32_MAX, fixed)))
            return Fail(reason, "a prize field is not a number in range");
        prize.type = int(type);
        prize.level = int(level);
        prize.fixedNum = int(fixed);
        out.prizes.push_back(prize);
    }
    return true;
}

// Parses decimal text into millionths without going through a double. "1.25" gives digits 125 with
// two after the point, so the shift is 0 - 2 + 6 = 4 and the value 1,250,000. Signs, spaces and
// amounts of a billion or more are refused. amount is written only on success, but exact may be
// written before a failure.
bool ParseMicros(const std::string& text, Micros& amount, bool* exact) {
    // digits [. digits] [e|E [+|-] digits]
    std::size_t i = 0, n = text.size();
    std::string digits;
    int fractionDigits = 0;
    bool sawDigit = false;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        digits += text[i++];
        sawDigit = true;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            digits += text[i++];
            ++fractionDigits;
            sawDigit = true;
        }
    }
    if (!sawDigit || digits.size() > 40) return false;
    int exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = i < n && text[i] == '-';
        if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
        // At most four exponent digits are read, which keeps the int small; a fifth stays unread
        // and fails the test below, as does an "e" with no digits.
        std::size_t start = i;
        while (i < n && text[i] >= '0' && text[i] <= '9' && i - start < 4) exponent = exponent * 10 + (text[i++] - '0');
        if (i == start || i < n) return false;
        if (negative) exponent = -exponent;
    }
    if (i != n) return false;
    // For all zeros the search returns npos, and min turns that into the full length, leaving
    // digits empty. The fraction count is kept: "0.05" becomes "5" with shift 4, so 50,000.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    // value = digits x 10^shift millionths
    int shift = exponent - fractionDigits + 6;
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = 1'000'000'000 * Micros::kPerWhole;
    // The value was under the limit of 10^15 before the step, so multiplying by ten cannot
    // overflow 64 bits.
    auto append = [&](char c) {
        value = value * 10 + (c - '0');
        return value < kLimit;
    };
    if (exact) *exact = true;
    // Zero is settled before the shift is used, so "0e9999" is a plain 0 and not refused as too
    // long.
    if (digits.empty()) {
        amount = Micros{};
        return true;
    }
    if (shift >= 0) {
        // Refuses large exponents before the loop, which would otherwise append thousands of
        // zeros.
        if (digits.size() + std::size_t(shift) > 16) return false;
        for (char c : digits)
            if (!append(c)) return false;
        for (int k = 0; k < shift; ++k)
            if (!append('0')) return false;
    } else {
        // Whole millionths, then the first digit below them rounds.
        long keep = long(digits.size()) + shift;
        // keep is how many leading digits are whole millionths. It can be negative: "1e-9" has one
        // digit and shift -3, so keep is -2, nothing is copied and the value is 0.
        if (keep > 16) return false;
        for (long k = 0; k < keep; ++k)
            if (!append(digits[std::size_t(k)])) return false;
        // Since shift is negative here, keep is less than the digit count and the index is in
        // range. "0.0000005" has keep 0 and next 5, and rounds up to one millionth.
        char next = keep >= 0 ? digits[std::size_t(keep)] : '0';
        // Exact when all the dropped digits are zeros: "0.10000000" is exact, "0.1234567" is not.
        if (exact) *exact = digits.find_first_not_of('0', std::size_t(std::max(keep, 0L))) == std::string::npos;
        // Rounding up can itself reach the limit, as 999999999.9999995 does, so it is tested once
        // more.
        if (next >= '5' && ++value >= kLimit) return false;
    }
    amount = Micros::Units(value);
    return true;
}

bool ApplyRewardReport(const ServerConfig& config, PlayerRecord& player, RuleState& rules,
                       const RewardReport& report, const ReportContext& context, std::string& reason) {
    if (std::int64_t day = DayIndex(config, context.now); rules.day != day) {
        rules.day = day;
        rules.ballsToday = rules.fruitsToday = 0;
        rules.coinsToday = rules.dollarsToday = Micros{};
    }
    switch (report.origin) {
        case kOriginShot: return CheckShot(config, player, rules, report, context, reason);
        case kOriginTurntable: return CheckTurntable(config, player, rules, report, context, reason);
        case kOriginLuckyFree: return CheckLuckyFree(config, player, rules, report, context, reason);
        default: return Fail(reason, "origin " + std::to_string(report.origin) + " pays nothing");
    }
}

// Searches from the end, so the sections must be in ascending order of threshold. With thresholds
// 0, 10 and 50, a balance of 10 gives index 1 and 49.99 also gives 1; a balance below the first
// threshold gives -1.
int PickSectionIndex(const std::vector<RewardSection>& sections, Micros condition) {
    for (int i = int(sections.size()) - 1; i >= 0; --i)
        if (Micros::FromDouble(sections[std::size_t(i)].threshold) <= condition) return i;
    return -1;
}

std::int64_t DayIndex(const ServerConfig& config, std::int64_t now) {
    std::int64_t shifted = now + config.dayOffsetSeconds;
    std::int64_t day = shifted / 86400;
    // Division rounds toward zero, so times before the epoch need one day less: -1 / 86400 is 0
    // with remainder -1, and the day becomes -1. Without this the days on both sides of zero would
    // share an index.
    if (shifted % 86400 < 0) --day;
    return day;
}

void RollDailyCounters(PlayerRecord& player, const ServerConfig& config, std::int64_t now) {
    std::int64_t day = DayIndex(config, now);
    if (player.day == day) return;
    player.day = day;
    player.adRefillsLeft = config.dailyAdRefills;
    player.luckyCount = 0;
    player.luckyStatus = common::kLuckyFreeNotEarned;
    player.freeTurntableUsed = 0;
}

int LuckyFreeStatus(const PlayerRecord& player, const ServerConfig& config) {
    if (player.luckyStatus == common::kLuckyFreeSpun) return common::kLuckyFreeSpun;
    return player.luckyCount >= config.luckyFreeCondition ? common::kLuckyFreeEarned : common::kLuckyFreeNotEarned;
}

}  // namespace server
