// StatisticModul: the player's coin and money balances and the counters of the
// daily lucky-free turntable. The login reply sets the balances ("balance")
// and the counters; afterwards the game adds what it awards (bubble awards,
// turntable prizes) while the same awards go up to the backend. Every change
// reaches the top bar as RefreshHUDTopBar (type, new, change time, old).
// Lives on the game manager's object; main thread only.
#pragma once

#include <functional>
#include <string>

#include "common/inner_msg.hpp"
#include "common/lucky_free_state.hpp"
#include "economy/currency.hpp"
#include "engine/scene/component.hpp"

namespace economy {

class StatisticModul : public engine::Component, public common::IInnerMsgDealer {
public:
    static inline StatisticModul* Instance = nullptr;

    StatisticModul() { Instance = this; }
    ~StatisticModul() override;
    // The figures the player was last shown go to the log when the game ends.
    void OnDestroy() override;

    Currency& Coin() { return m_coin; }
    Currency& Dollar() { return m_dollar; }

    int DestoryBlockCount = 0;
    int LuckyFreeMode = 0;  // common::kLuckyFreeSwitchedOn when the player has the wheel
    int LuckyFreeStatus = common::kLuckyFreeNotEarned;  // a common::LuckyFreeState
    int GetLuckFreeCondition = 30;

    // Registers for AdRatio, Balance and Login with the inner message centre.
    void InitWithoutOther();
    void DealMsg(const common::InnerMsg& msg) override;

    void ChangeCurrencyToValue(CurrencyType ctype, float cvalue, float changeTime);
    void AddCurrency(CurrencyType ctype, float increment, float changeTime);
    // Exact forms of the two above (the balance reply's texts, the dollar awards).
    void ChangeCurrencyToMicros(CurrencyType ctype, Micros value, float changeTime);
    void AddCurrencyMicros(CurrencyType ctype, Micros increment, float changeTime);

    void InitLuckyFreeData(int count, int mode, int status, int condition);
    void AddDestoryBlockCount(int add);
    void GetLuckyFree();

    // Analytics events and the inner message centre's registry; the game
    // manager installs both.
    static inline std::function<void(const std::string&)> TrackEvent;
    static inline std::function<void(common::InnerMessageType, common::IInnerMsgDealer*)> RegisterDealer;

private:
    void SendProgress() const;
    Currency* Find(CurrencyType ctype);
    void Refresh(CurrencyType ctype, Micros old, float changeTime);

    Currency m_coin{0, CurrencyType::chip};
    Currency m_dollar{0, CurrencyType::money};
};

}  // namespace economy
