/*
 * Derives the ball count from a time stamp instead of counting balls one by one. Each full
 * interval since diceLifeStamp is worth one ball up to the cap, and dice_extra comes on top.
 * Spending a timed ball moves the stamp later and a refill moves it earlier, after which
 * CalcHealth works out the count and tells the view. SetHealthData supplies the figures, and
 * UpdateServerTime the offset between the backend's clock and the device's.
 */
#include "economy/health_center.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "common/log.hpp"
#include "engine/core/time.hpp"
#include "ui/text_getter.hpp"
#include "ui/ui_manager.hpp"

namespace economy {
namespace {

// Request kinds whose replies carry the backend's clock for the offset.
constexpr int kGuestLogin = 2;
constexpr int kOldLogin = 3;

// The device's UTC seconds: the wall clock read once at start-up, moved on by
// the engine's real clock, so a headless replay (whose real clock steps 1/60 s)
// counts the same seconds every run.
std::int64_t DefaultDeviceClock() {
    static const std::int64_t start =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return start + static_cast<std::int64_t>(std::floor(engine::Time::RealTime()));
}

// A value of the "physical_strength" object read as text and parsed whole.
bool ReadWhole(const common::Json& dic, const char* key, std::int64_t& out) {
    auto it = dic.find(key);
    if (it == dic.end()) {
        common::LogError(std::string("physical_strength: no \"") + key + "\"");
        return false;
    }
    const std::string text = common::TextForm(*it);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be used up, so "12" passes and "12.5" does not; errno catches numbers
    // too large for the type.
    if (text.empty() || errno != 0 || end != text.c_str() + text.size()) {
        common::LogError(std::string("physical_strength: \"") + key + "\" is not a whole number: " + text);
        return false;
    }
    // Written only on success, so a failed read leaves the caller's old figure in place.
    out = v;
    return true;
}

bool ReadInt(const common::Json& dic, const char* key, int& out) {
    std::int64_t v = 0;
    if (!ReadWhole(dic, key, v)) return false;
    // Checked before narrowing, since the cast would silently change a larger value.
    if (v < -2147483647LL || v > 2147483647LL) {
        common::LogError(std::string("physical_strength: \"") + key + "\" is out of range");
        return false;
    }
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

// The first key that is missing or malformed ends the call with false; figures read before it keep
// their new values.
bool HealthCenter::SetHealthData(const common::Json& diceDic) {
    if (!diceDic.is_object()) {
        common::LogError("physical_strength is not an object");
        return false;
    }
    HealthData& d = healthData;
    if (!ReadInt(diceDic, "max_physical_strength", d.max_physical_strength)) return false;
    if (!ReadWhole(diceDic, "dice_lifestamp", d.dice_lifestamp)) return false;
    if (!ReadInt(diceDic, "opportunity_ad_healthy", d.opportunity_ad_healthy)) return false;
    SendChance();
    diceLifeStamp = static_cast<double>(d.dice_lifestamp);
    if (!ReadInt(diceDic, "recovery_interval_time", d.recovery_interval_time)) return false;
    if (!ReadInt(diceDic, "dice_extra", d.dice_extra)) return false;
    if (!ReadInt(diceDic, "recovery_num", recoverPerAd)) return false;
    // The time to fill up from zero: a cap of 30 at 60 seconds gives 1800. The cast makes this a
    // double product, which cannot overflow an int.
    _totalRecoverTime = static_cast<double>(d.max_physical_strength) * d.recovery_interval_time;
    return true;
}

// Only the two login kinds set the offset, while the tag is used from any reply. A malformed time
// leaves the old offset standing.
void HealthCenter::UpdateServerTime(int requestUrl, const std::string& time, const common::Json& tag) {
    if (requestUrl == kGuestLogin || requestUrl == kOldLogin) {
        char* end = nullptr;
        const double server = std::strtod(time.c_str(), &end);
        // strtod also accepts "inf" and "nan", which would spoil every later time sum.
        if (!time.empty() && end == time.c_str() + time.size() && std::isfinite(server)) {
            const double now = Now();
            _differenceTime = server - now;
            _currTime = now;
        } else {
            common::LogError("the login reply's time is not a number: " + time);
        }
    }
    if (!tag.is_object()) return;
    if (SetPushTags) SetPushTags(tag);
    auto it = tag.find("opportunity_ad_healthy");
    // A tag without this key is no error; the last known value stands.
    if (it == tag.end()) return;
    const std::string text = common::TextForm(*it);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size()) {
        common::LogError("reply tag opportunity_ad_healthy is not a whole number: " + text);
        return;
    }
    healthData.opportunity_ad_healthy = static_cast<int>(v);
    SendChance();
}

int HealthCenter::CalcHealth() {
    const double now = Now();
    _currTime = now;
    const int cap = healthData.max_physical_strength;
    const int interval = healthData.recovery_interval_time;
    // With a cap of 30 and an interval of 60, 150 elapsed seconds give floor(2.5) = 2 balls, and
    // 5000 give 83, held to 30. A stamp in the future makes this negative, and the max below turns
    // it into 0.
    const double elapsed = Elapsed(now);
    // No figures yet (before the login reply): nothing refills.
    const double timed = interval > 0 ? std::min(std::floor(elapsed / interval), static_cast<double>(cap)) : 0.0;
    // Extra balls are added after the cap is applied, so 30 timed and 5 extra balls give 35.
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
        // Taking off whole intervals leaves the wait for the next ball: 1800 - 150 = 1650, less 27
        // * 60, is 30 seconds.
        const double r = _totalRecoverTime - elapsed;
        long long seconds = static_cast<long long>(r - interval * std::trunc(r / interval));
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
        text = ui::TextGetter::Get(30001) + m_clock;
    }
    if (!m_sentOnce || text != m_sentText) {
        ui::UIManager::CallUICmd(ui::UICommands::SetHealthRecoverTime, ui::UIArgs{text});
        m_sentText = text;
    }
    // Set after both checks, so the first call sends the count and the text whatever their values.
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

// Timed balls are given by moving the stamp back, so CalcHealth holds them to the cap; extra balls
// are not held.
void HealthCenter::GetHealth(int count, bool isExtra) {
    if (isExtra) healthData.dice_extra += count;
    else diceLifeStamp -= static_cast<double>(count) * healthData.recovery_interval_time;
    CalcHealth();
}

void HealthCenter::AddAdRefill() {
    diceLifeStamp -= static_cast<double>(recoverPerAd) * healthData.recovery_interval_time;
    CalcHealth();
}

// Uses the time last noted in _currTime and does not read the clock again; the result is negative
// once more than a full refill has passed.
double HealthCenter::GetRecoverTime() const { return _totalRecoverTime - Elapsed(_currTime); }

}  // namespace economy
