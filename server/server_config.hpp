// The backend's configuration: every table and figure the replies carry,
// read from one JSON file (or the bundled default) and validated at start-up.
// A bad file is refused with an error that names the key, for example
//   ball_energy.recovery_interval_time: must be a whole number of at least 1
//
// Top-level keys (all required unless marked optional):
//   version        {"upgrade", "version", "url"}: the version-check answer
//   ad_unit        advert unit ids, sent as is in the login reply
//   ball_energy    {"max_physical_strength", "recovery_interval_time",
//                   "recovery_num", "daily_ad_refills", "clock_grace_seconds"}
//   lucky_free     {"open_active_turntable" 0|1, "active_turntable_num"}
//   abtest_tags    {tag name: [group, ...]}: each player gets one group per tag
//   rate_a, rate_b, nomoads, close_ad_delay, daily_free_turntable (0|1)
//   start_balance  {"chips", "money"}: a new player's balances
//   match_coin, fall_coin, cash_switch (0|1), max_bubbles_per_shot
//   normal_reward  {"2": {threshold: [entry...]}, "3": {...}}
//   fixed_reward   optional, {"2": [entry with "fixed_num"...]}
//   cash           [offer {"id","in_type","in_amount","out_amount","name","amount","icon"}]
//   checkpoint     level regions, sent as is
//   ad_worth       {"default": number, "ad_source": {name: number}}
//   day_offset_seconds  where the day boundary sits, seconds east of UTC midnight
//   daily_caps     optional, {"balls", "coins", "dollars", "fruits"}: the most
//                  of each a player's reports may be credited in one day
//   new_players_per_address_per_minute  optional (default 30): guest logins
//                  that create a player, per client address (IPv6: per /64)
//                  and minute; more get 429 (code 1429) and try again later.
//                  Logins of players already known are never counted.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/cash_card_kind.hpp"
#include "common/json.hpp"
#include "common/upgrade_kind.hpp"

namespace server {

struct RewardEntry {
    int type = 0;
    double amount = 0;
    int level = 0;
    int createWeight = 0;
    int showWeight = 0;
};

struct RewardSection {
    double threshold = 0;
    std::vector<RewardEntry> entries;
};

struct FixedRewardEntry {
    int type = 0;
    double amount = 0;
    int level = 0;
    int fixedNum = 0;
};

struct CashOffer {
    int id = 0;
    int inType = 0;        // a common::CashCardKind; only money and coin cards are cashed out on the page
    double inAmount = 0;   // price in the card's currency
    double outAmount = 0;  // dollars paid out
    std::string name;
    std::string icon;
};

// What one player's reports may be credited in one day, whatever the tables
// say. The game's own randomness (which prize, whether the wheel showed)
// cannot be checked claim by claim, so these bound the whole; the defaults sit
// far above a day of fair play (a spin needs an advert, a shot needs a ball).
struct DailyCaps {
    int balls = 2'000;
    double coins = 1'000'000;
    double dollars = 200;
    int fruits = 100;
};

struct ServerConfig {
    int upgrade = common::kUpgradeNone;  // a common::UpgradeKind
    std::string latestVersion;
    std::string upgradeUrl;

    int maxBalls = 0;
    int recoveryIntervalSeconds = 0;
    int recoveryNum = 0;
    int dailyAdRefills = 0;
    int clockGraceSeconds = 0;

    int luckyFreeMode = 0;
    int luckyFreeCondition = 30;

    double rateA = 0, rateB = 0, closeAdDelay = 0;
    int nomoads = 0;
    int dailyFreeTurntable = 1;

    double startChips = 0, startMoney = 0;
    double matchCoin = 0, fallCoin = 0;
    int cashSwitch = 0;
    int maxBubblesPerShot = 0;

    // Source key ("2", "3") -> sections in the order listed (ascending thresholds).
    std::map<std::string, std::vector<RewardSection>> rewardTables;
    std::optional<std::vector<FixedRewardEntry>> fixedTurntable;
    std::vector<CashOffer> cash;
    std::vector<std::pair<std::string, std::vector<std::string>>> abtestTags;

    double adWorthDefault = 0;
    std::map<std::string, double> adWorthBySource;
    std::int64_t dayOffsetSeconds = 0;
    DailyCaps dailyCaps;

    // One address is often many phones (a carrier gateway shares one address
    // among thousands of subscribers), but a phone makes its player once per
    // install: even a crowded gateway sees a few new installs a minute. 30
    // leaves that room many times over and turns a script's thousands of
    // players a second into 30 a minute.
    int newPlayersPerAddressPerMinute = 30;

    // Sent as the configuration and login replies carry them.
    common::Json adUnit;
    common::Json normalRewardJson;
    common::Json cashJson;
    common::Json checkpointJson;
};

// Validates `document`; false with `error` naming the first bad key.
bool ParseServerConfig(const common::Json& document, ServerConfig& out, std::string& error);
bool LoadServerConfigFile(const std::string& path, ServerConfig& out, std::string& error);

// The configuration bundled with the server (the tables the game ships with).
std::string BundledConfigText();

// The bundled configuration, with its "checkpoint" section taken from the
// game's assets (config/checkpoint.json) when that file is present, so the
// levels the backend names are the ones the game has.
bool LoadBundledConfig(ServerConfig& out, std::string& error);

// Reward categories a table entry may carry.
bool IsRewardCategory(int type);

}  // namespace server
