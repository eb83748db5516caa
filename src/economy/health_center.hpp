// HealthCenter: ball energy. Timed balls refill one per interval up to a cap
// from a stamp on the backend's clock; extra balls sit above the cap and go
// first. The count is a pure function of the stamp, the offset to the
// backend's clock (taken at each login reply) and the device clock, so it is
// recomputed every frame and keeps refilling while the game is closed.
// Lives on the game manager's object; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/json.hpp"
#include "engine/scene/component.hpp"
#include "support/i_manager.hpp"

namespace economy {

struct HealthData {
    int max_physical_strength = 0;
    int recovery_interval_time = 0;
    std::int64_t dice_lifestamp = 0;
    int dice_extra = 0;
    int opportunity_ad_healthy = 0;
    int physical_strength = 0;  // sent by the backend, not used
};

class HealthCenter : public engine::Component, public support::IManager {
public:
    static inline HealthCenter* Instance = nullptr;
    // Bounds of what the backend may send: no ball figure (cap, interval,
    // extras, refills) is negative or above a million, so the count of timed
    // plus extra balls always fits an int; the stamp and the backend's clock
    // are Unix seconds before the year 5000.
    static constexpr int kMaxBalls = 1'000'000;
    static constexpr std::int64_t kMaxStamp = 95'617'584'000LL;
    ~HealthCenter() override;

    void InitInstance() override;
    void InitManager() override {}
    // The count and countdown stand still while the game is paused (an
    // advert in front); the next frame after shows the clock's figures.
    void Update() override;

    // The login reply's "physical_strength" object; false, changing nothing,
    // when a key is missing, does not parse or is out of range.
    bool SetHealthData(const common::Json& diceDic);
    // Every successful reply but the version check: the login's clock offset,
    // the reply's tags. `requestUrl` is the reply's RequestUrl value.
    void UpdateServerTime(int requestUrl, const std::string& time, const common::Json& tag);

    int CalcHealth();
    void UseHealth();
    void GetHealth(int count, bool isExtra);
    // A ball prize as a whole count of 0 to kMaxBalls (a prize is a float).
    static int BallsFromPrize(float amount);
    // The advert refill the backend confirmed: recoverPerAd timed balls.
    void AddAdRefill();

    bool CanContinueUseBall() const { return curHealth > 0; }
    bool CanWatchAdToAddHealth() const { return healthData.opportunity_ad_healthy > 0; }
    double GetRecoverTime() const;

    // The device's UTC seconds now, through DeviceClock.
    static std::int64_t DeviceNow();
    // The device clock, whole UTC seconds (the request channel's by default;
    // tests and headless replays set their own).
    static inline std::function<std::int64_t()> DeviceClock;
    // The push SDK's user tags (the platform installs it).
    static inline std::function<void(const common::Json&)> SetPushTags;
    // Analytics events ("ball_add_useUp"); the game manager installs it.
    static inline std::function<void(const std::string&)> TrackEvent;

    double _currTime = 0;
    double _differenceTime = 0;
    double _totalRecoverTime = 0;
    double diceLifeStamp = 0;
    int recoverPerAd = 0;
    HealthData healthData;
    int curHealth = 0;

private:
    double Now() const;
    double Elapsed(double now) const;
    void SendChance() const;

    // What the view was last told.
    bool m_sentOnce = false;
    int m_sentCount = 0;
    int m_sentCap = 0;
    std::string m_sentText;
    long long m_clockSeconds = -1;  // the refill clock's digits, as last written
    std::string m_clock;
};

}  // namespace economy
