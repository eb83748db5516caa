#include "economy/health_center.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/log.hpp"
#include "common/reply_number.hpp"
#include "engine/core/time.hpp"
#include "ui/text_getter.hpp"
#include "ui/ui_manager.hpp"

namespace economy {
namespace {

// Request kinds whose replies carry the backend's clock for the offset.
constexpr int kGuestLogin = 2;
constexpr int kOldLogin = 3;

// The device's UTC seconds: the engine's device clock (the wall clock in a
// window, stepped in a headless replay).
std::int64_t DefaultDeviceClock() { return static_cast<std::int64_t>(std::floor(engine::Time::DeviceClock())); }

// A value of the "physical_strength" object read as text and parsed whole,
// within [lo, hi].
bool ReadWhole(const common::Json& dic, const char* key, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    auto it = dic.find(key);
    if (it == dic.end()) {
        common::LogError(std::string("physical_strength: no \"") + key + "\"");
        return false;
    }
    const std::string text = common::TextForm(*it);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || end != text.c_str() + text.size()) {
        common::LogError(std::string("physical_strength: \"") + key + "\" is not a whole number: " + text);
        return false;
    }
    if (v < lo || v > hi) {
        common::LogError(std::string("physical_strength: \"") + key + "\" is out of range: " + text);
        return false;
    }
    out = v;
    return true;
}

bool ReadCount(const common::Json& dic, const char* key, int& out) {
    std::int64_t v = 0;
    if (!ReadWhole(dic, key, 0, HealthCenter::kMaxBalls, v)) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

HealthCenter::~HealthCenter() {
    if (Instance == this) Instance = nullptr;
}

void HealthCenter::InitInstance() {
    Instance = this;
    healthData = HealthData{};
}

std::int64_t HealthCenter::DeviceNow() { return DeviceClock ? DeviceClock() : DefaultDeviceClock(); }

double HealthCenter::Now() const { return static_cast<double>(DeviceNow()); }

// The offset turns device time into backend time, which the stamp is given in: offset 100, device
// time 1000 and stamp 800 make 300 elapsed seconds.
double HealthCenter::Elapsed(double now) const { return _differenceTime + now - diceLifeStamp; }

void HealthCenter::SendChance() const {
    ui::UIManager::CallUICmd(ui::UICommands::SetGetBallChance, ui::UIArgs{healthData.opportunity_ad_healthy});
}

bool HealthCenter::SetHealthData(const common::Json& diceDic) {
    if (!diceDic.is_object()) {
        common::LogError("physical_strength is not an object");
        return false;
    }
    // Every figure is read before any is kept: a reply that fails half-way
    // leaves the figures as they were, not half of each.
    HealthData d;
    int perAd = 0;
    std::int64_t stamp = 0;
    if (!ReadCount(diceDic, "max_physical_strength", d.max_physical_strength) ||
        !ReadWhole(diceDic, "dice_lifestamp", 0, kMaxStamp, stamp) ||
        !ReadCount(diceDic, "opportunity_ad_healthy", d.opportunity_ad_healthy) ||
        !ReadCount(diceDic, "recovery_interval_time", d.recovery_interval_time) ||
        !ReadCount(diceDic, "dice_extra", d.dice_extra) || !ReadCount(diceDic, "recovery_num", perAd))
        return false;
    d.dice_lifestamp = stamp;
    d.physical_strength = healthData.physical_strength;
    healthData = d;
    recoverPerAd = perAd;
    diceLifeStamp = static_cast<double>(d.dice_lifestamp);
    _totalRecoverTime = static_cast<double>(d.max_physical_strength) * d.recovery_interval_time;
    SendChance();
    return true;
}

void HealthCenter::UpdateServerTime(int requestUrl, const std::string& time, const common::Json& tag) {
    if (requestUrl == kGuestLogin || requestUrl == kOldLogin) {
        const auto server = common::ReadInRange(common::Json(time), 0, static_cast<double>(kMaxStamp));
        if (server) {
            const double now = Now();
            _differenceTime = *server - now;
            _currTime = now;
        } else {
            common::LogError("the login reply's time is not a time stamp: " + time);
        }
    }
    if (!tag.is_object()) return;
    if (SetPushTags) SetPushTags(tag);
    auto it = tag.find("opportunity_ad_healthy");
    if (it == tag.end()) return;
    std::int64_t refills = 0;
    if (!ReadWhole(tag, "opportunity_ad_healthy", 0, kMaxBalls, refills)) return;
    healthData.opportunity_ad_healthy = static_cast<int>(refills);
    SendChance();
}

void HealthCenter::Update() {
    if (engine::Time::TimeScale() > 0) CalcHealth();
}

int HealthCenter::CalcHealth() {
    const double now = Now();
    _currTime = now;
    const int cap = healthData.max_physical_strength;
    const int interval = healthData.recovery_interval_time;
    const double elapsed = Elapsed(now);
    // No figures yet (before the login reply): nothing refills.
    const double timed = interval > 0 ? std::min(std::floor(elapsed / interval), static_cast<double>(cap)) : 0.0;
    curHealth = static_cast<int>(healthData.dice_extra + std::max(timed, 0.0));
    // The view is told when a figure changes, not every frame: the same
    // command sixty times a second would only repeat what it shows.
    if (!m_sentOnce || curHealth != m_sentCount || cap != m_sentCap) {
        ui::UIManager::CallUICmd(ui::UICommands::SetHealthCount, ui::UIArgs{curHealth, cap});
        m_sentCount = curHealth;
        m_sentCap = cap;
    }
    std::string text;
    if (curHealth < cap && interval > 0) {
        // fmod is exact, so the remainder stays within one interval however
        // far the stamp lies from the clock.
        const double r = _totalRecoverTime - elapsed;
        long long seconds = static_cast<long long>(std::fmod(r, static_cast<double>(interval)));
        // On the very second a ball arrives the remainder is 0; the next one
        // is a whole interval away, not zero seconds.
        if (seconds <= 0) seconds = interval;
        // Asked every frame; the clock's digits change once a second.
        if (seconds != m_clockSeconds) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02lld:%02lld", (seconds / 60) % 60, seconds % 60);
            m_clock = buf;
            m_clockSeconds = seconds;
        }
        text = ui::TextGetter::Get(ui::kTextNextBallIn) + m_clock;
    }
    if (!m_sentOnce || text != m_sentText) {
        ui::UIManager::CallUICmd(ui::UICommands::SetHealthRecoverTime, ui::UIArgs{text});
        m_sentText = text;
    }
    m_sentOnce = true;
    return curHealth;
}

void HealthCenter::UseHealth() {
    const int cap = healthData.max_physical_strength;
    const int interval = healthData.recovery_interval_time;
    // Tested before anything is spent, so 1 means that this shot uses the last ball.
    if (curHealth == 1) {
        if (TrackEvent) TrackEvent("ball_add_useUp");
    }
    // Extra balls go first, because spending them leaves the refill clock untouched.
    if (healthData.dice_extra > 0) {
        healthData.dice_extra -= 1;
    } else if (curHealth == cap) {
        // At a full count the stamp may lie far back, and moving it by one interval could leave
        // the count full. It is set anew to cap - 1 intervals ago: 29 * 60 = 1740 seconds make 29
        // balls and a whole interval to wait.
        const double now = Now();
        _currTime = now;
        diceLifeStamp = _differenceTime + now - static_cast<double>(interval) * (cap - 1);
    } else {
        // One interval later costs one ball and keeps the time already waited: 150 elapsed seconds
        // become 90, so 2 balls become 1 with 30 seconds still to go.
        diceLifeStamp += interval;
    }
    // The count the rest of this frame sees.
    CalcHealth();
}

void HealthCenter::GetHealth(int count, bool isExtra) {
    count = std::clamp(count, 0, kMaxBalls);
    if (isExtra) healthData.dice_extra = std::min(healthData.dice_extra + count, kMaxBalls);
    else diceLifeStamp -= static_cast<double>(count) * healthData.recovery_interval_time;
    CalcHealth();
}

int HealthCenter::BallsFromPrize(float amount) {
    if (!(amount > 0)) return 0;
    return amount >= static_cast<float>(kMaxBalls) ? kMaxBalls : static_cast<int>(amount);
}

void HealthCenter::AddAdRefill() {
    diceLifeStamp -= static_cast<double>(recoverPerAd) * healthData.recovery_interval_time;
    CalcHealth();
}

// Uses the time last noted in _currTime and does not read the clock again; the result is negative
// once more than a full refill has passed.
double HealthCenter::GetRecoverTime() const { return _totalRecoverTime - Elapsed(_currTime); }

}  // namespace economy
