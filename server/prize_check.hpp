// Whether a player's claimed turntable and lucky-free prizes could have come
// from the tables' weights. One claim cannot be checked (the game draws it),
// but many can: each claim adds one to the bin of the prize claimed and, to
// every prize of the section it was drawn from, that prize's share of the
// section's weight. A chi-square test over the bins then says how likely a
// fair draw is to stray this far from the weights.
//
// Bins expected fewer than 5 times are pooled (the test's approximation needs
// that), and nothing is judged before kMinPrizeClaims claims. A fair player
// fails with a chance of about kPrizeCheckLevel each time it is run, so a
// failure holds withdrawals for review rather than refusing anything.
#pragma once

#include <string>
#include <vector>

#include "server/rule_state.hpp"
#include "server/server_config.hpp"

namespace server {

constexpr int kMinPrizeClaims = 20;
constexpr double kPrizeCheckLevel = 1e-9;

struct PrizeCheck {
    std::int64_t claims = 0;
    double statistic = 0;
    int degrees = 0;        // of freedom; 0 when nothing was judged
    double pValue = 1;      // chance of a fair draw straying this far or more
    bool failed = false;
    std::string Text() const;
};

// Adds a claim of entry `claimed` of `section` (of table `source`, "2" or "3").
void RecordPrizeClaim(RuleState& rules, const std::string& source, const RewardSection& section,
                      std::size_t claimed);
PrizeCheck CheckPrizes(const RuleState& rules);

// The upper tail of the chi-square distribution with `degrees` at `statistic`.
double ChiSquareTail(double statistic, int degrees);

}  // namespace server
