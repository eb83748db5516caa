// The prop-time rules the game plays by and the backend mirrors when it
// checks a player's shots: the points a settled shot earns toward prop time,
// the point count that starts it, and the chance that a bubble carries a
// dollar at a given money balance. Both sides read the same tables from here,
// so a change to the game's rules cannot leave the backend refusing what the
// game pays.
//
// Tables are "threshold:value" pairs in ascending order ("3:2,10:3"); a count
// falls in the band of the highest threshold not above it, and a count below
// the first threshold falls through to the last value (so a shot of one or
// two bubbles earns what one of twenty does).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace common {

inline constexpr const char* kPropTimePointsTable = "3:2,10:3,15:4,20:5";
inline constexpr const char* kDollarChanceTable = "0:100,40:70,60:40,80:20,90:0";
inline constexpr int kPropTimeSeconds = 60;
inline constexpr int kPropTimeStartPoints = 100;
// What a settled shot that clears nothing costs.
inline constexpr int kNoMatchPoints = 1;

// (threshold, value) pairs in their written order.
using ConfigTable = std::vector<std::pair<int, int>>;
// Empty (and logged) when the text is malformed.
ConfigTable ParseConfigTable(const std::string& text);
// The value of the band `count` falls in; -1 for an empty table.
int GetConfigValue(double count, const ConfigTable& table);

// Points toward prop time after a settled shot outside it that cleared
// `bubbles`, from `points` before it; never below 0.
int PropTimePointsAfter(int points, int bubbles);
// Percent chance that a bubble carries a dollar in a prop time that starts at
// this money balance.
int DollarChanceAt(double money);

}  // namespace common
