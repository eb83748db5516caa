/*
 * Counts matched and fallen items and reports them, either through the prop-time logic or as an
 * ordinary reward upload.
 */
#include "economy/statistics.hpp"

#include "economy/game_manager.hpp"
#include "economy/prop_time_logic.hpp"

namespace economy {

void Statistics::AddMatched() {
    ++oneSendMatched;
    ++allFallAndMatched;
}

void Statistics::AddFall() {
    ++oneSendFall;
    ++allFallAndMatched;
}

// The combined total in allFallAndMatched is kept.
void Statistics::Clear() {
    oneSendFall = 0;
    oneSendMatched = 0;
}

bool Statistics::Save() {
    GameManager* gm = GameManager::Instance;
    float doller = 0.0f;
    // When AddIntegral accepts the counts, the ordinary upload is skipped and the result is false.
    if (PropTimeLogic::Instance && PropTimeLogic::Instance->AddIntegral(oneSendMatched, oneSendFall, doller)) {
        if (gm) gm->UploadRewardInfoOnly(oneSendMatched, oneSendFall, doller);
        return false;
    }
    if (!BallEnergyInForce || !gm) return false;
    return gm->UploadRewardInfo(oneSendMatched, oneSendFall);
}

}  // namespace economy
