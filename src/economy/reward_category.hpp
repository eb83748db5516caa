// The reward vocabulary shared by the whole game: what kind of prize, at
// which grade, asked for by whom. The numbers travel to and from the backend
// (a reward's "type", a source's key "2"/"3"), so they never change.
#pragma once

#include <string>

namespace economy {

enum class RewardCategory : int {
    none = 0,
    money = 1,
    chip = 2,
    normalReward = 1000,
    ball = 1001,
    fruitReward = 2000,
    fruit1 = 2001, fruit2, fruit3, fruit4, fruit5, fruit6, fruit7, fruit8, fruit9, fruit10,
    fruit11, fruit12, fruit13, fruit14, fruit15, fruit16, fruit17, fruit18, fruit19, fruit20,
    fruit21, fruit22, fruit23, fruit24, fruit25,  // 2025
    eventReward = 3000,
};

enum class RewardLevel : int { none = 0, level1 = 1, level2 = 2, level3 = 3 };

enum class RewardGetterSource : int { none = 0, normal = 1, turntable = 2, luckyTurntable = 3, slots = 4 };

// True for the numbers listed above (what the backend may send as a type).
bool IsRewardCategory(int type);
bool IsFruit(RewardCategory category);
// Enumerator names: "chip", "fruit12", "level2", "turntable".
std::string CategoryName(RewardCategory category);
std::string LevelName(RewardLevel level);
std::string SourceName(RewardGetterSource source);
// The key of a source in the backend's tables: "2" for the turntable.
std::string SourceKey(RewardGetterSource source);

}  // namespace economy
