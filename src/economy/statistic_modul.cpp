#include "economy/statistic_modul.hpp"

#include "common/log.hpp"
#include "ui/ui_manager.hpp"

namespace economy {

StatisticModul::~StatisticModul() {
    if (Instance == this) Instance = nullptr;
}

Currency* StatisticModul::Find(CurrencyType ctype) {
    if (ctype == CurrencyType::chip) return &m_coin;
    if (ctype == CurrencyType::money) return &m_dollar;
    return nullptr;
}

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

void StatisticModul::InitWithoutOther() {}

void StatisticModul::DealMsg(const common::InnerMsg&) {}

void StatisticModul::InitLuckyFreeData(int count, int mode, int status, int condition) {
    DestoryBlockCount = count;
    LuckyFreeMode = mode;
    LuckyFreeStatus = status;
    GetLuckFreeCondition = condition;
}

void StatisticModul::AddDestoryBlockCount(int add) { DestoryBlockCount += add; }

void StatisticModul::GetLuckyFree() { LuckyFreeStatus = 2; }

}  // namespace economy
