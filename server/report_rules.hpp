// What a reward report may credit. Players cash out real money, so a report
// is credited only when the game could really have produced it, given the
// reports before it (the player's RuleState):
//  - a shot (origin 1) spends a ball and pays coins of at most bubble_num x the
//    larger coin rate; dollars (at most bubble_num x 0.01) only in prop time,
//    as the mirror of the game's points places it, and only when that prop
//    time's bubbles can carry dollars at the player's balance;
//  - a turntable spin (origin 2) pays one prize its tables can draw at the
//    player's money balance, or the head of its fixed queue, and only when it
//    uses up an earlier shot outside prop time that cleared at least 7
//    bubbles (the shot that offers the wheel) or the daily free spin, once a day;
//  - a lucky-free spin (origin 3) pays one prize of its own tables, once a day,
//    after the day's bubble count has been reached.
// Whatever the tables allow, a day's credits stay within the configured caps,
// and every table prize claimed counts toward the player's prize check.
// Amounts are taken in the store's unit, millionths (the nearest one to the
// text sent), and compared exactly: a table prize must be the table's amount.
// A report that fails is still confirmed to the game (so it stops resending)
// but credits nothing; the reason is kept and logged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/lucky_free_state.hpp"
#include "server/micros.hpp"
#include "server/rule_state.hpp"
#include "server/server_config.hpp"
#include "server/storage.hpp"

namespace server {

// The amount text the game sends ("0.05", "90", "1E-05", or a JSON number) in
// millionths, rounded to the nearest; false for anything else, negative or
// from 1e9 units up. `exact` tells whether nothing was rounded away.
bool ParseMicros(const std::string& text, Micros& amount, bool* exact = nullptr);

// A report's "origin": where the game says its prize came from.
enum ReportOrigin : int {
    kOriginShot = 1,       // a shot's bubbles, or prop time's dollars
    kOriginTurntable = 2,  // a spin of the ordinary wheel
    kOriginLuckyFree = 3,  // the day's lucky-free spin
};

struct ReportPrize {
    int type = 0;
    Micros amount;
    bool exact = true;  // a table prize must be exactly the table's amount
    int level = 0;
    int fixedNum = 0;
};

struct RewardReport {
    std::int64_t guid = 0;
    int origin = 0;  // a ReportOrigin
    int bubbleNum = 0;
    int freeTurntable = 0;
    std::vector<ReportPrize> prizes;
};

// Reads the report id first: `guidKnown` tells whether the report can be
// confirmed even when the rest is malformed (then `reason` says what).
bool ParseRewardReport(const common::Json& json, RewardReport& out, bool& guidKnown,
                       std::string& reason);

struct ReportContext {
    std::int64_t now = 0;
    // Dollars frozen in open withdrawals: a player who cashed out during a run
    // still draws from the tables of the balance the game shows.
    Micros frozenMoney;
};

// Credits `player` when the report is possible; otherwise leaves the player
// unchanged and returns false with the reason. `rules` moves on with every
// credited report.
bool ApplyRewardReport(const ServerConfig& config, PlayerRecord& player, RuleState& rules,
                       const RewardReport& report, const ReportContext& context,
                       std::string& reason);

// Highest threshold not above `condition`; -1 when there is none.
int PickSectionIndex(const std::vector<RewardSection>& sections, Micros condition);

// Keeps the daily counters on the current day, resetting them at the boundary.
void RollDailyCounters(PlayerRecord& player, const ServerConfig& config, std::int64_t now);
std::int64_t DayIndex(const ServerConfig& config, std::int64_t now);

// The login reply's "active_turntable_status", a common::LuckyFreeState.
int LuckyFreeStatus(const PlayerRecord& player, const ServerConfig& config);

}  // namespace server
