#include "economy/rate_helper.hpp"

#include <cmath>
#include <string>

#include "common/log.hpp"
#include "common/number_format.hpp"
#include "common/random.hpp"
#include "engine/preferences.hpp"

namespace economy {

namespace {

double Probability(double a, double b, double conf, int count, float luck) {
    return a * std::pow(b, static_cast<double>(luck)) * 3.0 * count / (conf + count);
}

}  // namespace

int RateHelper::Chance(int count, float luck) {
    const double p = Probability(a, b, conf, count, luck);
    // A long losing run grows b^x with every miss: the figure stops at the
    // int's top (any figure of 1000 or more wins the 0 to 1000 draw alike).
    if (!(p > 0)) return 0;
    constexpr double kTop = 2147483647.0;
    return p * 1000 >= kTop ? static_cast<int>(kTop) : static_cast<int>(p * 1000);
}

bool RateHelper::IsShow(int count) {
    float luck = engine::Preferences::GetFloat(KEY, 3.0f);
    if (!std::isfinite(luck) || luck < 0) luck = 0;
    const double p = Probability(a, b, conf, count, luck);
    const int e = Chance(count, luck);
    const int d = common::Random::Range(0, 1001);
    common::LogInfo("随机概率p：" + common::DoubleText(p) + "  pro:" + std::to_string(e) +
                    "  random:" + std::to_string(d) + "  幸运值x：" + common::FloatText(luck));
    bool show = false;
    if (e < d) {
        common::LogInfo("概率不展示转盘");
        luck += 1;
    } else {
        common::LogInfo("概率展示转盘");
        luck = 0;
        show = true;
    }
    engine::Preferences::SetFloat(KEY, luck);
    return show;
}

// Restores the static rates only; the luck stored under KEY is left as it is.
void RateHelper::ResetForTests() {
    MatchCoin = 10;
    FallCoin = 30;
    x = 3;
    a = 0.08f;
    b = 1.6f;
    conf = 20;
}

}  // namespace economy
