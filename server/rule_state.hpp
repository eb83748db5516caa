// A player's standing under the game's rules, as the backend mirrors it from
// the player's reports in the order the game made them (their guids). It is
// what lets a report be checked against the ones before it: whether a shot
// fell in prop time (dollars allowed, no wheel) or not (the wheel after 7 or
// more bubbles, no dollars), what the player was credited today, and how the
// prizes the player claimed compare with the tables' weights.
//
// Kept as one JSON text in the player's row, so it travels with the player's
// lock in either store and every process sees the same state.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "server/micros.hpp"

namespace server {

// Claims of one prize (a type, amount and level in one table section): how
// many were claimed, and how many the tables' weights make expected.
struct PrizeBin {
    std::int64_t observed = 0;
    double expected = 0;
};

struct RuleState {
    // False for a player from before the backend mirrored the rules: the game
    // may already hold points toward prop time, so the first prop time it
    // reports is taken as it comes and the mirror starts there.
    bool known = true;
    int propPoints = 0;        // toward prop time, as the game counts them
    int propShotsLeft = -1;    // prop-time shots still possible; -1 outside prop time
    Micros propDollarsLeft;    // what this prop time's dollar bubbles can still pay
    int lastPropBubbles = -1;  // the latest prop-time shot, which may have been the
                               // first after the bar ran out (see AdvanceShot)

    std::int64_t day = 0;      // the day of the totals below
    std::int64_t ballsToday = 0;
    std::int64_t fruitsToday = 0;
    Micros coinsToday;
    Micros dollarsToday;

    std::map<std::string, PrizeBin> prizes;
    std::int64_t shots = 0;    // credited shots, and the bubbles they cleared
    std::int64_t bubbles = 0;

    // A fresh player's state. Text that is empty (a player from before) or
    // unreadable gives an unknown state, never an error.
    static RuleState Parse(const std::string& text);
    std::string Dump() const;
};

// A shot that clears this many bubbles outside prop time offers the turntable.
constexpr int kSpinShotBubbles = 7;

// How a settled shot stands under the rules.
struct ShotRuling {
    bool spinEarned = false;  // the shot offers the turntable
    std::string refusal;      // set when the shot claims what the rules never give
};

// The most prop-time shots one prop time can hold. Prop time lasts 60 seconds
// of play and the game settles at most about one shot a second (the flight,
// the bomb's blast and the next ball take longer than that), so a fair game
// never comes near; a script that keeps claiming prop-time dollars stops here.
constexpr int kMaxPropTimeShots = 60;
// The most one prop time's dollar bubbles pay. A fair prop time clears a few
// bubbles a shot with its bombs (the end-to-end game's paid $0.05 a shot), so
// a minute of it stays near $3 even at one shot a second; the budget leaves
// room for a lucky board and stops a script that claims a full board a shot.
constexpr Micros kMaxPropTimeDollars = Micros::Whole(10);

// Moves `rules` past a settled shot of `bubbles` whose report claims prop time
// (`propShaped`: it carries a dollar amount, as the game's prop-time shots
// do) with `dollars`, at the player's money balance before it; says whether
// the rules allow those dollars and whether the shot earns a spin. (The
// bubbles x $0.01 bound of each shot is the caller's.)
ShotRuling AdvanceShot(RuleState& rules, int bubbles, bool propShaped, Micros dollars, Micros money);

}  // namespace server
