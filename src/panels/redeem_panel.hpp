// The redeem panel: the cash-out offers the backend sends with the
// configuration — money cards and coin cards that can be cashed out once the
// balance covers their cost, and fruit cards that need a number of collected
// fruit kinds. Tapping an affordable card opens the backend's cash-out page
// in the browser, signed with the user id and a timestamp. A modal panel of
// the second layer (OpenCashOut_Coin / OpenCashOut_Dollar).
//
// GiftCardData is one offer, RedeemData turns the backend's cash list into
// offers (a message dealer), RedeemCard is one card view.
#pragma once

#include <string>
#include <vector>

#include "common/cash_card_kind.hpp"
#include "common/inner_msg.hpp"
#include "common/json.hpp"
#include "engine/scene/component.hpp"
#include "ui/ui_args.hpp"
#include "ui/ui_base_element.hpp"

namespace engine {
class Button;
class Image;
class ScrollView;
class Text;
}  // namespace engine

namespace ui {
class SecondUIModul;
}

namespace panels {

struct GiftCardData {
    std::string cost;       // "in_amount": the price, in the card's currency
    std::string value;      // "out_amount": dollars paid out
    std::string name;       // "name"
    std::string leftCount;  // "amount": stock left
    int cardType = 0;       // "in_type", a common::CashCardKind
    int cashOutID = 0;      // "id"
    std::string icon;       // "icon": "AMAZON", "PAYPAL" or "MONEY"

    GiftCardData() = default;
    GiftCardData(std::string cost, std::string value, std::string name, std::string leftCount, int cardType,
                 int cashOutID, std::string icon);
    GiftCardData(const GiftCardData&) = default;
    GiftCardData& operator=(const GiftCardData&) = default;
    // The record as a JSON object.
    std::string ToString() const;
};

class RedeemPanel;

class RedeemData : public engine::Component, public common::IInnerMsgDealer {
public:
    // Offers read from a cash list (each becomes a card); real lists hold ten or so.
    static constexpr std::size_t kMaxCashOffers = 200;
    std::vector<GiftCardData> cashListConfig;
    RedeemPanel* redeemPanel = nullptr;

    // CashList: the offers in the backend's order, the stock-less ones left
    // out, and the fixed 25-fruit offer last.
    void DealMsg(const common::InnerMsg& msg) override;
    static std::vector<GiftCardData> ReadCashList(const common::Json& list);
};

class RedeemCard : public engine::Component {
public:
    engine::Image* icon = nullptr;
    engine::Text* moneyText = nullptr;
    // The bar behind moneyText, filled by how much of the price is covered.
    engine::Image* progress = nullptr;
    engine::Text* tip = nullptr;
    engine::Text* outText = nullptr;
    engine::Image* card = nullptr;
    engine::Button* cardBtn = nullptr;

    void Awake() override;
    void Init(const GiftCardData& data);
    const GiftCardData& Data() const { return _data; }

    int hasFruitNum() const { return m_hasFruitNum; }
    void SetHasFruitNum(int count);
    void SetMoney(float dollars);
    void SetGolds(float coins);
    void OnClickBackBtn();

    // The share of `need` that `have` covers, 0 to 1.
    static float Covered(double have, double need);

private:
    void BindChildren();
    // A money or coin card's bar: "balance / price", filled by their ratio.
    void ShowProgress(double balance);

    GiftCardData _data;
    double m_price = 0;  // the cost read as a number (0 when it is not one)
    bool m_bound = false;
    int m_hasFruitNum = 0;
    float m_money = 0;
    float m_golds = 0;
    bool m_wired = false;
};

class RedeemPanel : public ui::UIBaseElement {
public:
    ui::SecondUIModul* Mgr = nullptr;
    engine::Text* coinText = nullptr;
    engine::Text* dollarText = nullptr;
    engine::Button* backBtn = nullptr;
    engine::Button* historyBtn = nullptr;
    engine::Text* tipsText = nullptr;
    RedeemData* redeemData = nullptr;
    int hasFruitNum = 0;
    engine::GameObject* scrollView = nullptr;
    engine::ScrollView* cardScroll = nullptr;  // on scrollView: more cards than fit scroll
    std::vector<RedeemCard*> cardItems;

    void InitElement(engine::GameObject* parent) override;
    engine::Button* BackButton() const override { return backBtn; }
    void OnDestroy() override;
    void OpenUI() override;
    void CloseUI() override;
    void SetCashListData(const std::vector<GiftCardData>& list);
    void SetCurrency(const ui::UIArgs& args);

    // The cash-out page address for this player, signed; logs it with the
    // signature left out.
    static std::string CashOutAddress();

private:
    void Open(const ui::UIArgs& args);
    void PlaceCard(RedeemCard* card, std::size_t index);
};

}  // namespace panels
