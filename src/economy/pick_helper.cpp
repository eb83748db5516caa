/*
 * Picks table indexes in proportion to integer weights by drawing a number and walking the running
 * sum until it reaches the draw. The unique form works on a copy whose drawn entries are zeroed,
 * so the caller's table stays untouched.
 */
#include "economy/pick_helper.hpp"

#include <string>

#include "common/log.hpp"
#include "common/number_format.hpp"
#include "common/random.hpp"

namespace economy {

int PickHelper::RandomIndexByWeight(const std::vector<int>& weightArray) {
    if (weightArray.empty()) return -1;
    // Summed in 64 bits because int weights can add up past the int range; at 2147483647 the bound
    // total + 1 would no longer fit an int, hence the capped draw.
    long long total = 0;
    for (int w : weightArray) total += w;
    // Inclusive of both ends, from 0.
    const int a = total >= 2147483647LL ? common::Random::Range(0, 2147483647)
                                         : common::Random::Range(0, static_cast<int>(total) + 1);
    return IndexForDraw(weightArray, a);
}

int PickHelper::IndexForDraw(const std::vector<int>& weightArray, long long a) {
    // Weights {2, 3, 5} sum to 10: draws 0-2 give index 0, 3-5 give 1 and 6-10 give 2.
    long long running = 0;
    for (std::size_t i = 0; i < weightArray.size(); ++i) {
        running += weightArray[i];
        if (running >= a) return static_cast<int>(i);
    }
    return -1;
}

int PickHelper::PickSection(float condition, const std::vector<int>& sectionArray) {
    // Walks down from the top, testing i before the decrement so an empty array never wraps. With
    // {0, 50, 100} and 70 the result is 50, the threshold itself rather than its index.
    for (std::size_t i = sectionArray.size(); i-- > 0;) {
        if (static_cast<float>(sectionArray[i]) <= condition) {
            common::LogInfo("当前区间：" + std::to_string(sectionArray[i]) + "  index:" + std::to_string(i));
            return sectionArray[i];
        }
    }
    return -1;
}

std::vector<int> PickHelper::RandomShowArrayByWeight(int count, const std::vector<int>& weightArray, bool unique,
                                                     int rewardIndex) {
    std::vector<int> result(count > 0 ? static_cast<std::size_t>(count) : 0u, 0);
    if (!unique) {
        for (auto& r : result) r = RandomIndexByWeight(weightArray);
        return result;
    }
    std::vector<int> copy = weightArray;
    std::string text = "[";
    for (std::size_t i = 0; i < copy.size(); ++i) text += (i ? "," : "") + std::to_string(copy[i]);
    common::LogInfo(text + "]");
    if (rewardIndex >= 0 && rewardIndex < static_cast<int>(copy.size())) copy[rewardIndex] = 0;
    for (auto& r : result) {
        r = RandomIndexByWeight(copy);
        if (r >= 0) copy[r] = 0;
    }
    return result;
}

}  // namespace economy
