#include "server/withdrawal_review.hpp"

#include <cstdio>

#include "server/prize_check.hpp"

namespace server {

std::string ReviewReason(const PlayerRecord& player) { return ReviewReason(player, RuleState::Parse(player.rulesJson)); }

std::string ReviewReason(const PlayerRecord& player, const RuleState& rules) {
    if (player.held) return "held by the operator";
    const PrizeCheck prizes = CheckPrizes(rules);
    if (prizes.failed) return "prizes off the tables' weights: " + prizes.Text();
    if (rules.shots >= kMinShotsJudged && double(rules.bubbles) > kMaxMeanBubbles * double(rules.shots)) {
        char line[160];
        std::snprintf(line, sizeof line, "shots cleared %.1f bubbles on average over %lld shots (a fair game stays under %.0f)",
                      double(rules.bubbles) / double(rules.shots), static_cast<long long>(rules.shots), kMaxMeanBubbles);
        return line;
    }
    return "";
}

}  // namespace server
