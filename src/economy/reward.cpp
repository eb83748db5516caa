#include "economy/reward.hpp"

#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "common/number_format.hpp"

namespace economy {
namespace {

// A field read by name: absent or null stays 0; a number, or a text holding
// one, is taken; anything else is an error.
template <typename T>
bool ReadField(const common::Json& j, const char* key, T& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    double v = 0;
    if (it->is_number()) v = it->template get<double>();
    else if (it->is_string()) {
        const std::string& s = it->template get_ref<const std::string&>();
        char* end = nullptr;
        v = std::strtod(s.c_str(), &end);
        if (s.empty() || end != s.c_str() + s.size()) {
            error = std::string("\"") + key + "\" is not a number: " + s;
            return false;
        }
    } else {
        error = std::string("\"") + key + "\" is not a number";
        return false;
    }
    if (!std::isfinite(v)) {
        error = std::string("\"") + key + "\" is out of range";
        return false;
    }
    if constexpr (std::is_integral_v<T>) {
        if (v > 2147483647.0 || v < -2147483648.0) {
            error = std::string("\"") + key + "\" is out of range";
            return false;
        }
    }
    out = static_cast<T>(v);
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
    return NeedObject(j, error) && ReadField(j, "type", out.type, error) && ReadField(j, "amount", out.amount, error) &&
           ReadField(j, "level", out.level, error) && ReadField(j, "create_weight", out.create_weight, error) &&
           ReadField(j, "show_weight", out.show_weight, error);
}

bool OriginalFixedReward::FromJson(const common::Json& j, OriginalFixedReward& out, std::string& error) {
    out = {};
    return NeedObject(j, error) && ReadField(j, "type", out.type, error) && ReadField(j, "amount", out.amount, error) &&
           ReadField(j, "level", out.level, error) && ReadField(j, "fixed_num", out.fixed_num, error);
}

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
