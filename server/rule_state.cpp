#include "server/rule_state.hpp"

#include <algorithm>

#include "common/json.hpp"
#include "common/prop_time_rules.hpp"

namespace server {
namespace {

using common::Json;

template <typename T>
void ReadNumber(const Json& object, const char* key, T& out) {
    auto it = object.find(key);
    if (it != object.end() && it->is_number()) out = it->get<T>();
}

void StartPropTime(RuleState& rules, Micros money) {
    rules.propPoints = 0;
    rules.propShotsLeft = kMaxPropTimeShots;
    // At a balance where no bubble gets a dollar the prop time pays none.
    rules.propDollarsLeft = common::DollarChanceAt(money.ToDouble()) > 0 ? kMaxPropTimeDollars : Micros{};
    rules.lastPropBubbles = -1;
}

void EndPropTime(RuleState& rules) {
    rules.propShotsLeft = -1;
    rules.lastPropBubbles = -1;
}

// Takes a prop-time shot's dollars from what its prop time can pay.
void PayPropDollars(RuleState& rules, Micros dollars, ShotRuling& ruling) {
    if (dollars > rules.propDollarsLeft) {
        ruling.refusal = rules.propDollarsLeft.units == 0 && dollars.units > 0
                             ? "no bubble carries a dollar in this prop time"
                             : "prop-time dollars " + dollars.Text() + " above the $" +
                                   rules.propDollarsLeft.Text() + " this prop time can still pay";
        return;
    }
    rules.propDollarsLeft -= dollars;
}

}  // namespace

RuleState RuleState::Parse(const std::string& text) {
    RuleState rules;
    Json json;
    if (text.empty() || !common::TryParseJson(text, json) || !json.is_object()) {
        rules.known = false;
        return rules;
    }
    ReadNumber(json, "points", rules.propPoints);
    ReadNumber(json, "prop_left", rules.propShotsLeft);
    ReadNumber(json, "last_prop", rules.lastPropBubbles);
    ReadNumber(json, "day", rules.day);
    ReadNumber(json, "balls", rules.ballsToday);
    ReadNumber(json, "fruits", rules.fruitsToday);
    ReadNumber(json, "coins", rules.coinsToday.units);
    ReadNumber(json, "dollars", rules.dollarsToday.units);
    ReadNumber(json, "prop_dollars", rules.propDollarsLeft.units);
    ReadNumber(json, "shots", rules.shots);
    ReadNumber(json, "bubbles", rules.bubbles);
    if (auto it = json.find("known"); it != json.end() && it->is_boolean()) rules.known = it->get<bool>();
    if (auto it = json.find("prizes"); it != json.end() && it->is_object())
        for (auto bin = it->begin(); bin != it->end(); ++bin)
            if (bin->is_array() && bin->size() == 2 && (*bin)[0].is_number() && (*bin)[1].is_number())
                rules.prizes[bin.key()] = {(*bin)[0].get<std::int64_t>(), (*bin)[1].get<double>()};
    return rules;
}

std::string RuleState::Dump() const {
    Json json = Json::object();
    json["known"] = known;
    json["points"] = propPoints;
    json["prop_left"] = propShotsLeft;
    json["prop_dollars"] = propDollarsLeft.units;
    json["last_prop"] = lastPropBubbles;
    json["day"] = day;
    json["balls"] = ballsToday;
    json["fruits"] = fruitsToday;
    json["coins"] = coinsToday.units;
    json["dollars"] = dollarsToday.units;
    json["shots"] = shots;
    json["bubbles"] = bubbles;
    Json bins = Json::object();
    for (const auto& [key, bin] : prizes) bins[key] = Json::array({bin.observed, bin.expected});
    json["prizes"] = std::move(bins);
    return json.dump();
}

ShotRuling AdvanceShot(RuleState& rules, int bubbles, bool propShaped, Micros dollars, Micros money) {
    ShotRuling ruling;
    if (!rules.known) {
        // Only a prop-time claim tells where the game stands; until then the
        // shots earn the wheel as they always did.
        if (!propShaped) {
            ruling.spinEarned = bubbles >= kSpinShotBubbles;
            return ruling;
        }
        rules.known = true;
        StartPropTime(rules, money);
    }

    if (rules.propShotsLeft >= 0) {
        if (propShaped && rules.propShotsLeft > 0) {
            --rules.propShotsLeft;
            rules.lastPropBubbles = bubbles;
            PayPropDollars(rules, dollars, ruling);
            return ruling;
        }
        // The bar ran out. The dollars that broke just before it go up with
        // the next shot, which the game settles outside prop time: its points
        // count. That shot is either this one (the prop time already held all
        // the shots it can) or the latest prop-time claim.
        const int last = rules.lastPropBubbles;
        if (propShaped) {
            PayPropDollars(rules, dollars, ruling);
            EndPropTime(rules);
            rules.propPoints = common::PropTimePointsAfter(0, bubbles);
            return ruling;
        }
        EndPropTime(rules);
        rules.propPoints = last >= 0 ? common::PropTimePointsAfter(0, last) : 0;
    }

    const int points = common::PropTimePointsAfter(rules.propPoints, bubbles);
    if (!propShaped) {
        // The game did not start prop time, so its points are short of the
        // start whatever the mirror counts.
        rules.propPoints = std::min(points, common::kPropTimeStartPoints - 1);
        ruling.spinEarned = bubbles >= kSpinShotBubbles;
        return ruling;
    }
    if (points >= common::kPropTimeStartPoints) {
        // The shot that starts prop time carries no dollars.
        StartPropTime(rules, money);
        if (dollars.units > 0) ruling.refusal = "the shot that starts prop time carries no dollars";
        return ruling;
    }
    rules.propPoints = points;
    if (dollars.units > 0)
        ruling.refusal = "prop-time dollars outside prop time (" + std::to_string(points) + " of " +
                         std::to_string(common::kPropTimeStartPoints) + " points)";
    return ruling;
}

}  // namespace server
