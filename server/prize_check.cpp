#include "server/prize_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "server/micros.hpp"

namespace server {
namespace {

constexpr double kMinExpected = 5;

// Same prize, same section: one bin, whichever entry of the list it is.
std::string BinKey(const std::string& source, const RewardSection& section, const RewardEntry& entry) {
    return source + "/" + Micros::FromDouble(section.threshold).Text() + "/" + std::to_string(entry.type) + ":" +
           Micros::FromDouble(entry.amount).Text() + ":" + std::to_string(entry.level);
}

// Regularised upper incomplete gamma Q(a, x): a series below a + 1, a
// continued fraction above (both converge fast there).
double UpperGamma(double a, double x) {
    if (x <= 0) return 1;
    const double logFront = -x + a * std::log(x) - std::lgamma(a);
    if (x < a + 1) {
        double term = 1 / a, sum = term;
        for (int n = 1; n < 1000 && std::fabs(term) > std::fabs(sum) * 1e-15; ++n) {
            term *= x / (a + n);
            sum += term;
        }
        return std::max(0.0, 1 - sum * std::exp(logFront));
    }
    constexpr double kTiny = 1e-300;
    double b = x + 1 - a, c = 1 / kTiny, d = 1 / b, h = d;
    for (int i = 1; i < 1000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < 1e-15) break;
    }
    return std::exp(logFront) * h;
}

}  // namespace

void RecordPrizeClaim(RuleState& rules, const std::string& source, const RewardSection& section,
                      std::size_t claimed) {
    double total = 0;
    for (const RewardEntry& e : section.entries) total += std::max(0, e.createWeight);
    if (total <= 0 || claimed >= section.entries.size()) return;
    for (const RewardEntry& e : section.entries)
        if (e.createWeight > 0) rules.prizes[BinKey(source, section, e)].expected += e.createWeight / total;
    ++rules.prizes[BinKey(source, section, section.entries[claimed])].observed;
}

double ChiSquareTail(double statistic, int degrees) {
    if (degrees <= 0) return 1;
    return UpperGamma(degrees / 2.0, statistic / 2.0);
}

PrizeCheck CheckPrizes(const RuleState& rules) {
    PrizeCheck check;
    std::vector<PrizeBin> bins;
    for (const auto& [key, bin] : rules.prizes) {
        check.claims += bin.observed;
        bins.push_back(bin);
    }
    if (check.claims < kMinPrizeClaims) return check;
    // Pool the rare prizes, smallest first, until the pool is expected often enough.
    std::sort(bins.begin(), bins.end(), [](const PrizeBin& a, const PrizeBin& b) { return a.expected < b.expected; });
    std::vector<PrizeBin> pooled;
    PrizeBin pool;
    for (const PrizeBin& bin : bins) {
        if (bin.expected >= kMinExpected) {
            pooled.push_back(bin);
            continue;
        }
        pool.observed += bin.observed;
        pool.expected += bin.expected;
        if (pool.expected >= kMinExpected) {
            pooled.push_back(pool);
            pool = {};
        }
    }
    if (pool.expected > 0 || pool.observed > 0) {
        if (pooled.empty()) pooled.push_back(pool);
        else {
            pooled.front().observed += pool.observed;
            pooled.front().expected += pool.expected;
        }
    }
    if (pooled.size() < 2) return check;
    for (const PrizeBin& bin : pooled) {
        const double gap = double(bin.observed) - bin.expected;
        // A prize claimed that no weight gives counts as far off as can be.
        check.statistic += bin.expected > 0 ? gap * gap / bin.expected : 1e9;
    }
    check.degrees = int(pooled.size()) - 1;
    check.pValue = ChiSquareTail(check.statistic, check.degrees);
    check.failed = check.pValue < kPrizeCheckLevel;
    return check;
}

std::string PrizeCheck::Text() const {
    if (degrees == 0)
        return std::to_string(claims) + " prizes claimed, too few to judge (" + std::to_string(kMinPrizeClaims) +
               " needed)";
    char line[160];
    std::snprintf(line, sizeof line, "%lld prizes claimed, chi-square %.1f on %d degrees, p = %.3g: %s",
                  static_cast<long long>(claims), statistic, degrees, pValue, failed ? "FAILED" : "passed");
    return line;
}

}  // namespace server
