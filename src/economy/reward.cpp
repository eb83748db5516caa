#include "economy/reward.hpp"

#include "common/number_format.hpp"
#include "common/reply_number.hpp"

namespace economy {
namespace {

// Ranges of the entries' fields: a prize is an amount (0 to a trillion), a
// weight is a share that is never negative and small enough that a million
// entries' weights still add inside 64 bits.
constexpr double kMaxWeight = 1'000'000;
constexpr double kIntLow = -2147483648.0;
constexpr double kIntHigh = 2147483647.0;

// A field read by name: absent or null stays 0; a finite number in [lo, hi],
// or a text holding one, is taken; anything else is an error.
template <typename T>
bool ReadField(const common::Json& j, const char* key, T& out, std::string& error, double lo = kIntLow,
               double hi = kIntHigh) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    const auto v = common::ReadFinite(*it);
    if (!v) {
        error = std::string("\"") + key + "\" is not a finite number";
        return false;
    }
    if (*v < lo || *v > hi) {
        error = std::string("\"") + key + "\" is out of range: " + common::DoubleText(*v);
        return false;
    }
    out = static_cast<T>(*v);
    return true;
}

bool NeedObject(const common::Json& j, std::string& error) {
    if (j.is_object()) return true;
    error = "a reward entry is not an object";
    return false;
}

}  // namespace

bool OriginalReward::FromJson(const common::Json& j, OriginalReward& out, std::string& error) {
    out = {};
    return NeedObject(j, error) && ReadField(j, "type", out.type, error) &&
           ReadField(j, "amount", out.amount, error, 0, common::kMaxAmount) && ReadField(j, "level", out.level, error) &&
           ReadField(j, "create_weight", out.create_weight, error, 0, kMaxWeight) &&
           ReadField(j, "show_weight", out.show_weight, error, 0, kMaxWeight);
}

bool OriginalFixedReward::FromJson(const common::Json& j, OriginalFixedReward& out, std::string& error) {
    out = {};
    return NeedObject(j, error) && ReadField(j, "type", out.type, error) &&
           ReadField(j, "amount", out.amount, error, 0, common::kMaxAmount) && ReadField(j, "level", out.level, error) &&
           ReadField(j, "fixed_num", out.fixed_num, error);
}

// The weights are not carried over; step stays 0 and _index stays -1 until the caller sets it.
Reward::Reward(const OriginalReward& o)
    : category(static_cast<RewardCategory>(o.type)), amount(o.amount), level(static_cast<RewardLevel>(o.level)) {}

Reward::Reward(const OriginalFixedReward& o)
    : category(static_cast<RewardCategory>(o.type)),
      amount(o.amount),
      level(static_cast<RewardLevel>(o.level)),
      step(o.fixed_num) {}

std::string Reward::IconName() const {
    std::string name = CategoryName(category);
    if (level != RewardLevel::none) name += "_" + LevelName(level);
    return name + "_icon";
}

std::string Reward::ShowText() const {
    const int v = static_cast<int>(category);
    if (category == RewardCategory::chip) return common::FormatN0(amount);
    if (category == RewardCategory::money) return common::FormatDollars(amount);
    if (v >= 2001 && v <= 2999) return "+" + std::to_string(static_cast<long long>(amount));
    if (v <= 3000) return common::FloatText(amount);
    return std::to_string(static_cast<long long>(amount));
}

std::string Reward::ToString() const {
    return "Category: " + CategoryName(category) + ", Amount: " + common::FloatText(amount) +
           ", Level: " + LevelName(level) + ", Step: " + std::to_string(step) + ", Iconname: " + IconName();
}

}  // namespace economy
