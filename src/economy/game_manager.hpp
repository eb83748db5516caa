// GameManager: the game flow. At start it wires the native bridge's request
// and advert results to the game, creates ball energy, the attribution
// centre, the inner message centre and the reward tables and registers the
// message dealers; it opens the start-up conversation and, once the
// configuration is in, starts the board. During play it gates and spends
// shots, settles each shot with the backend (coins, prop-time dollars, the
// daily counters, the analytics counter) and turns advert results into
// refills and turntable spins. Lives on the start object; main thread only.
#pragma once

#include <memory>
#include <string>

#include "board/map_datas.hpp"
#include "economy/reward_datas.hpp"
#include "engine/scene/component.hpp"
#include "platform/ad_type.hpp"
#include "support/i_manager.hpp"

namespace net {
class IQzUtil;
class InnerMessageCenter;
class QzRequestMsg;
}  // namespace net
namespace platform {
class AppsflyerCenter;
}  // namespace platform

namespace economy {

class HealthCenter;
class StatisticModul;

class GameManager : public engine::Component, public support::IManager {
public:
    static inline GameManager* Instance = nullptr;
    ~GameManager() override;

    void InitInstance() override;
    void InitManager() override;

    // The start object's first frame: loading panel, then the version check.
    void StartConnection();
    // The configuration is in: the board starts.
    void StartGame();

    // A touch begins: false (and the extra-balls panel or a notice) with no ball left.
    bool CanShootBall();
    // The shot is released: one ball is spent.
    void BeginShootBall();

    // A settled shot outside prop time; true when the turntable is offered.
    bool UploadRewardInfo(int matchCount, int fallCount);
    // A settled shot in prop time; never offers the turntable.
    bool UploadRewardInfoOnly(int matchCount, int fallCount, float doller);

    void AddDestoryBlockCount(int add);
    // "ball_fire" and the "ball_NNNN" milestones of the settled-shot counter.
    void HandleUserStartBallCount();
    // No ball left: the extra-balls panel while the backend grants advert
    // refills, else a notice. Also the ball view's plus button.
    void HandleNoHealthEvent();
    // After a money prize: the fresher panel when a balance is exactly 0.
    void CheckFresher();

    void OnReceiveSuccessTask(net::QzRequestMsg& msg);
    void OnReceiveFailureTask(net::QzRequestMsg& msg);
    void OnPlayRewardVideoResult(platform::ADType adsType, bool result);

    net::IQzUtil* util = nullptr;
    net::InnerMessageCenter* innerMessageCenter = nullptr;
    platform::AppsflyerCenter* appsflyerCenter = nullptr;
    HealthCenter* healthCenter = nullptr;
    StatisticModul* statisticModul = nullptr;
    RewardDatas* rewardDatas = nullptr;
    BubblesCore::MapDatas mapDatas;

    bool videoBiding = false;
    // True while a panel that blocks play is open (the UI manager sets it).
    bool MaskControl = false;
    bool cash_switch = false;
    bool TurntableFirstFree = false;

    static constexpr const char* USER_BALL_COUNT_KEY = "Vexel_UserBallCount";

private:
    void TrackEvent(const std::string& eventName);

    std::unique_ptr<RewardDatas> m_rewardDatas;
    bool m_wired = false;
};

}  // namespace economy
