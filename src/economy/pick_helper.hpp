// Weighted choices over the backend's prize tables. Every draw comes from the
// shared random generator, so a seed replays them.
#pragma once

#include <vector>

namespace economy {

class PickHelper {
public:
    // Draws 0..total inclusive and returns the first index whose running sum
    // reaches it: index 0 answers a draw of 0 even with weight 0, and an
    // all-zero array gives 0. -1 only for an empty array.
    static int RandomIndexByWeight(const std::vector<int>& weightArray);
    // The index a draw of `a` (0..sum inclusive) lands on.
    static int IndexForDraw(const std::vector<int>& weightArray, long long a);
    // The highest threshold not above the condition (thresholds ascending);
    // -1 when the condition is below all of them.
    static int PickSection(float condition, const std::vector<int>& sectionArray);
    // `count` indexes; with `unique`, each index (and rewardIndex) is drawn
    // at most once while weight is left, then index 0 fills the rest.
    static std::vector<int> RandomShowArrayByWeight(int count, const std::vector<int>& weightArray, bool unique,
                                                    int rewardIndex);
};

}  // namespace economy
