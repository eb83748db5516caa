#include "economy/statistics.hpp"

#include "economy/game_flow.hpp"

namespace economy {

void Statistics::AddMatched() {
    ++oneSendMatched;
    ++allFallAndMatched;
}

void Statistics::AddFall() {
    ++oneSendFall;
    ++allFallAndMatched;
}

void Statistics::Clear() {
    oneSendFall = 0;
    oneSendMatched = 0;
}

bool Statistics::Save() {
    float doller = 0.0f;
    if (PropTimeLogic::Instance->AddIntegral(oneSendMatched, oneSendFall, doller)) {
        GameManager::Instance->UploadRewardInfoOnly(oneSendMatched, oneSendFall, doller);
        return false;
    }
    if (!BallEnergyInForce) return false;
    return GameManager::Instance->UploadRewardInfo(oneSendMatched, oneSendFall);
}

}  // namespace economy
