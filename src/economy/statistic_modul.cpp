#include "economy/statistic_modul.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/log.hpp"
#include "common/number_format.hpp"
#include "ui/ui_manager.hpp"

namespace economy {

StatisticModul::~StatisticModul() {
    // A newer instance may have taken over the pointer in its constructor; it is then left alone.
    if (Instance == this) Instance = nullptr;
}

void StatisticModul::OnDestroy() {
    common::LogInfo("balances shown: coins " + common::FormatN0(FromMicros(m_coin.CurrentMicros())) + ", money $" +
                    common::FormatMoney(FromMicros(m_dollar.CurrentMicros())));
}

// Returns null for types other than chip and money, which the public setters treat as nothing to
// do.
Currency* StatisticModul::Find(CurrencyType ctype) {
    if (ctype == CurrencyType::chip) return &m_coin;
    if (ctype == CurrencyType::money) return &m_dollar;
    return nullptr;
}

// Dereferences Find without a test, so it may only be called for a type the caller has already
// found.
void StatisticModul::Refresh(CurrencyType ctype, Micros old, float changeTime) {
    const Currency& c = *Find(ctype);
    ui::UIManager::CallUICmd(ui::UICommands::RefreshHUDTopBar,
                             ui::UIArgs{ctype, c.CurrentCurrency(), changeTime, static_cast<float>(FromMicros(old))});
}

void StatisticModul::ChangeCurrencyToValue(CurrencyType ctype, float cvalue, float changeTime) {
    ChangeCurrencyToMicros(ctype, ToMicros(cvalue), changeTime);
}

void StatisticModul::AddCurrency(CurrencyType ctype, float increment, float changeTime) {
    AddCurrencyMicros(ctype, ToMicros(increment), changeTime);
}

void StatisticModul::ChangeCurrencyToMicros(CurrencyType ctype, Micros value, float changeTime) {
    Currency* c = Find(ctype);
    if (!c) return;
    // The old value has to be read before the change, because the top bar command carries both.
    const Micros old = c->CurrentMicros();
    c->ChangeMicros(value);
    Refresh(ctype, old, changeTime);
}

void StatisticModul::AddCurrencyMicros(CurrencyType ctype, Micros increment, float changeTime) {
    Currency* c = Find(ctype);
    if (!c) return;
    const Micros old = c->CurrentMicros();
    c->AddMicros(increment);
    Refresh(ctype, old, changeTime);
}

void StatisticModul::InitWithoutOther() {
    if (RegisterDealer) {
        RegisterDealer(common::InnerMessageType::AdRatio, this);
        RegisterDealer(common::InnerMessageType::Balance, this);
        RegisterDealer(common::InnerMessageType::Login, this);
    }
}

namespace {

// A reply value as a whole number (its text form parsed); false when absent,
// not one, or outside 0 to a billion (counts and states, never negative; the
// bound keeps the daily count's additions inside an int).
bool ReadWhole(const common::Json& data, const char* key, int& out) {
    auto it = data.find(key);
    if (it == data.end()) {
        common::LogError(std::string("login reply: no \"") + key + "\"");
        return false;
    }
    const std::string text = common::TextForm(*it);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size() || errno != 0 || v < 0 || v > 1'000'000'000L) {
        common::LogError(std::string("login reply: \"") + key + "\" is not a whole number of 0 to a billion: " + text);
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool ReadAmount(const common::Json& data, const char* key, Micros& out) {
    auto it = data.find(key);
    if (it == data.end()) {
        common::LogError(std::string("balance: no \"") + key + "\"");
        return false;
    }
    const std::string text = common::TextForm(*it);
    if (!ParseMicros(text, out) || out < 0) {
        common::LogError(std::string("balance: \"") + key + "\" is not an amount of 0 to a trillion: " + text);
        return false;
    }
    return true;
}

}  // namespace

void StatisticModul::DealMsg(const common::InnerMsg& msg) {
    using common::InnerMessageType;
    const common::Json& data = msg.data;
    if (msg.msgType == InnerMessageType::Balance) {
        if (!data.is_object()) {
            common::LogError("balance is not an object");
            return;
        }
        Micros chips = 0;
        Micros money = 0;
        // Chips are applied before money is read, so unreadable money still leaves the new coin
        // balance in place, and unreadable chips stop both.
        if (!ReadAmount(data, "chips", chips)) return;
        ChangeCurrencyToMicros(CurrencyType::chip, chips, 0);
        if (!ReadAmount(data, "money", money)) return;
        ChangeCurrencyToMicros(CurrencyType::money, money, 0);
    } else if (msg.msgType == InnerMessageType::Login) {
        if (!data.is_object()) {
            common::LogError("login data is not an object");
            return;
        }
        int mode = 0;
        int status = 0;
        int count = 0;
        // These three fields are required. The first one that fails ends the handling, before any
        // counter is changed.
        if (!ReadWhole(data, "open_active_turntable", mode) || !ReadWhole(data, "active_turntable_status", status) ||
            !ReadWhole(data, "user_active_turntable_num", count))
            return;
        common::LogInfo("active_turntable_status : " + std::to_string(status));
        common::LogInfo("user_active_turntable_num : " + std::to_string(count));
        // The condition is optional: absent or null keeps 30, but a value that is present and not
        // whole drops the login counters altogether.
        int condition = 30;
        auto it = data.find("active_turntable_num");
        if (it != data.end() && !it->is_null() && !ReadWhole(data, "active_turntable_num", condition)) return;
        InitLuckyFreeData(count, mode, status, condition);
    }
    // AdRatio is accepted and not used.
}

void StatisticModul::SendProgress() const {
    // A condition of 0 sends 0 instead of dividing by it. Otherwise a count of 15 with a condition
    // of 30 sends 0.5.
    const float progress =
        GetLuckFreeCondition != 0 ? static_cast<float>(DestoryBlockCount) / static_cast<float>(GetLuckFreeCondition) : 0.0f;
    ui::UIManager::CallUICmd(ui::UICommands::RefreshTurntableProgress, ui::UIArgs{progress});
}

void StatisticModul::InitLuckyFreeData(int count, int mode, int status, int condition) {
    DestoryBlockCount = count;
    LuckyFreeMode = mode;
    LuckyFreeStatus = status;
    GetLuckFreeCondition = condition;
    SendProgress();
    ui::UIManager::CallUICmd(ui::UICommands::SetTruntableEntranceAvailable_LuckyFree, ui::UIArgs{mode == common::kLuckyFreeSwitchedOn});
    if (status == common::kLuckyFreeSpun) {
        ui::UIManager::CallUICmd(ui::UICommands::SetActiveTurntableRedpoint, ui::UIArgs{false});
        ui::UIManager::CallUICmd(ui::UICommands::SetTruntableAnim_LuckyFree, ui::UIArgs{false});
    } else {
        ui::UIManager::CallUICmd(ui::UICommands::SetTruntableAnim_LuckyFree, ui::UIArgs{true});
    }
}

void StatisticModul::AddDestoryBlockCount(int add) {
    DestoryBlockCount += add;
    if (DestoryBlockCount >= GetLuckFreeCondition) {
        DestoryBlockCount = GetLuckFreeCondition;
        if (LuckyFreeStatus == common::kLuckyFreeNotEarned) {
            if (TrackEvent) TrackEvent("turntable_daily");
            LuckyFreeStatus = common::kLuckyFreeEarned;
        }
    }
    SendProgress();
}

void StatisticModul::GetLuckyFree() {
    LuckyFreeStatus = common::kLuckyFreeSpun;
    ui::UIManager::CallUICmd(ui::UICommands::SetTruntableAnim_LuckyFree, ui::UIArgs{false});
    if (TrackEvent) TrackEvent("turntable_daily_ed");
}

}  // namespace economy
