// GameManager: the game flow. At start it wires the native bridge's request
// and advert results to the game, creates ball energy, the attribution
// centre, the inner message centre and the reward tables and registers the
// message dealers; it opens the start-up conversation and, once the
// configuration is in, starts the board. During play it gates and spends
// shots, settles each shot with the backend (coins, prop-time dollars, the
// daily counters, the analytics counter) and turns advert results into
// refills and turntable spins. Lives on the start object; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/map_datas.hpp"
#include "economy/reward_datas.hpp"
#include "economy/rewards_reward.hpp"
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
    GameManager();
    ~GameManager() override;

    void InitInstance() override;
    void InitManager() override;

    // The start object's first frame: loading panel, then the version check.
    void StartConnection();
    // The configuration is in: the board starts.
    void StartGame();
    // --offline: the bundled configuration stands in for the backend's (balls
    // full, balances zero, the turntable's tables); nothing is sent or stored.
    bool StartOffline();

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

    void OnReceiveSuccessTask(const net::QzRequestMsg& msg);
    void OnReceiveFailureTask(const net::QzRequestMsg& msg);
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

    // Where the seams to the server link and the native services lead until
    // they are wired through util and the inner message centre (tests set
    // them too): the reward report (origin, rewards, bubble_num,
    // free_turntable), the advert ball refill, and analytics events.
    using UploadFn = std::function<void(int, const std::vector<RewardsReward>&, int, int)>;
    static inline UploadFn UploadHook;
    static inline std::function<void()> WatchVideoAddHealthHook;
    static inline std::function<void(const std::string&)> TrackEventHook;

    void TrackEvent(const std::string& eventName);
    // The coins of a shot in the default float text.
    static std::string ShotCoinsText(int matchCount, int fallCount);

private:
    void Upload(const std::vector<RewardsReward>& rewards, int bubbleNum);

    void OnDestroy() override;

    // The request channel on the native library's object, or null (offline,
    // bare tests): then nothing is sent.
    void WireServerLink();
    void FillLinks();

    std::unique_ptr<RewardDatas> m_rewardDatas;
    std::unique_ptr<net::InnerMessageCenter> m_innerMessageCenter;
    std::vector<std::uint64_t> m_utilHandles;
    bool m_wired = false;
    bool m_offline = false;
};

// "ball_0001" … the name of the n-th settled shot's milestone event.
std::string BallCountEventName(int n);
// Every shot up to 50, every 50th up to 1000, every 500th up to 9000.
bool SendsBallCountEvent(int n);

}  // namespace economy
