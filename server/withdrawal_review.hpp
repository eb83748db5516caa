// Whether a player's new withdrawals wait for the operator's review instead
// of being queued for payment. The rules cannot check what the game's own
// randomness decides one report at a time (which prize, how many bubbles a
// shot brought down), so a player's history is judged as a whole: prizes
// that stray from the tables' weights (PrizeCheck), or shots that bring down
// far more bubbles than any board holds for long, send the player to review,
// as does the operator's hold.
#pragma once

#include <string>

#include "server/rule_state.hpp"
#include "server/storage.hpp"

namespace server {

// Shots judged before their average counts, and the average no fair game
// keeps up: a shot clears its match and what falls with it, a handful of
// bubbles as a rule (the end-to-end game's averaged 8), and a level chunk
// holds about 150, so 30 a shot over a hundred shots would clear twenty
// chunks' worth with a hundred balls.
constexpr std::int64_t kMinShotsJudged = 100;
constexpr double kMaxMeanBubbles = 30;

// Why the player's new withdrawals wait for review; empty when they do not.
std::string ReviewReason(const PlayerRecord& player);
std::string ReviewReason(const PlayerRecord& player, const RuleState& rules);

}  // namespace server
