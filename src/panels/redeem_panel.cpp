#include "panels/redeem_panel.hpp"

#include <algorithm>
#include <cmath>

#include "common/log.hpp"
#include "common/log_excerpt.hpp"
#include "common/number_format.hpp"
#include "common/reply_number.hpp"
#include "common/request_signature.hpp"
#include "economy/currency.hpp"
#include "economy/game_manager.hpp"
#include "economy/reward_datas.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/services/http_client.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/text.hpp"
#include "net/i_qz_util.hpp"
#include "net/inner_message_center.hpp"
#include "net/request_url.hpp"
#include "panels/panel_kit.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

using ui::UICommands;
using ui::UIManager;

namespace {
constexpr const char* kOwner = "RedeemPanel";
constexpr const char* kCardPath = "root/ScrollView/Viewport/Content/Card";

economy::StatisticModul* Stats() { return economy::StatisticModul::Instance; }
// Reads as zero while there is no statistics module, so cards can be filled before it exists.
float DollarBalance() { return Stats() ? Stats()->Dollar().CurrentCurrency() : 0.0f; }
float CoinBalance() { return Stats() ? Stats()->Coin().CurrentCurrency() : 0.0f; }
// The fraction is cut before formatting: 99.9 coins are formatted from 99, so the text does not
// promise a coin the player lacks.
std::string CoinText(float coins) { return common::FormatN0(std::trunc(static_cast<double>(coins))); }

// An offer's price as its card shows it: whole dollars read as a card's
// denomination ("$100"), anything else with its cents.
std::string DollarPrice(double dollars) {
    return dollars == std::trunc(dollars) ? "$" + common::FormatN0(dollars) : common::FormatDollars(dollars);
}

// A text member as written (numbers in their text form); "" when absent.
std::string Member(const common::Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return "";
    return common::TextForm(*it);
}
// A whole-number member, also from a text such as "3"; false when it does not read as one.
bool IntMember(const common::Json& object, const char* key, int& out) {
    auto it = object.find(key);
    if (it == object.end()) return false;
    if (it->is_number_integer()) {
        out = it->get<int>();
        return true;
    }
    if (!it->is_string()) return false;
    const std::string text = it->get<std::string>();
    try {
        std::size_t used = 0;
        out = std::stoi(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}
// A price or pay-out the card can show and compare: finite, 0 to a trillion.
bool IsAmount(const common::Json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && common::ReadAmount(*it).has_value();
}
bool ReadsAsZero(const std::string& text) {
    economy::Micros m = 0;
    return economy::ParseMicros(text, m) && m == 0;
}
}  // namespace

// --- offer

GiftCardData::GiftCardData(std::string cost, std::string value, std::string name, std::string leftCount, int cardType,
                           int cashOutID, std::string icon)
    : cost(std::move(cost)), value(std::move(value)), name(std::move(name)), leftCount(std::move(leftCount)),
      cardType(cardType), cashOutID(cashOutID), icon(std::move(icon)) {}

std::string GiftCardData::ToString() const {
    common::Json j = common::Json::object();
    j["cost"] = cost;
    j["value"] = value;
    j["name"] = name;
    j["leftCount"] = leftCount;
    j["cardType"] = cardType;
    j["cashOutID"] = cashOutID;
    j["icon"] = icon;
    return j.dump();
}

// --- cash list

std::vector<GiftCardData> RedeemData::ReadCashList(const common::Json& list) {
    std::vector<GiftCardData> out;
    if (list.is_array()) {
        const std::size_t count = common::EntriesToRead(list, kMaxCashOffers, "the cash offers");
        for (std::size_t i = 0; i < count; ++i) {
            const common::Json& o = list[i];
            if (!o.is_object()) continue;
            int type = 0, id = 0;
            if (!IntMember(o, "in_type", type) || !IntMember(o, "id", id)) {
                common::LogWarning("RedeemData: a cash offer without a whole-number in_type or id is left out: " +
                                   common::LogExcerpt(o.dump(-1, ' ', false, common::Json::error_handler_t::replace)));
                continue;
            }
            const std::string stock = Member(o, "amount");
            if (ReadsAsZero(stock)) continue;
            // Money and coin cards are priced in figures; fruit and slots
            // cards name what they take instead.
            const bool priced = common::BoughtWithBalance(type);
            if ((priced && !IsAmount(o, "in_amount")) || !IsAmount(o, "out_amount")) {
                common::LogWarning("RedeemData: a cash offer whose price or pay-out is not an amount is left out: " +
                                   std::to_string(id));
                continue;
            }
            out.emplace_back(Member(o, "in_amount"), Member(o, "out_amount"), Member(o, "name"), stock, type, id,
                             Member(o, "icon"));
        }
    }
    out.emplace_back("Fruits", "1000", "25 types of fruits=$ 1000", "999", common::kCashCardFruit25, 1001, "MONEY");
    return out;
}

void RedeemData::DealMsg(const common::InnerMsg& msg) {
    if (msg.msgType != common::InnerMessageType::CashList) return;
    // The list is stored before the panel is told, so cashListConfig holds the newest offers even
    // when no panel is linked.
    cashListConfig = ReadCashList(msg.data);
    if (redeemPanel) redeemPanel->SetCashListData(cashListConfig);
}

// --- card

void RedeemCard::Awake() { BindChildren(); }

void RedeemCard::BindChildren() {
    // A copy made under a hidden panel wakes only when shown, after its first
    // Init: whichever comes first binds.
    if (m_bound) return;
    m_bound = true;
    engine::GameObject* self = gameObject();
    icon = Bind<engine::Image>(self, "amountBack/icon", "RedeemCard");
    moneyText = Bind<engine::Text>(self, "amountBack/moneyText", "RedeemCard");
    progress = Bind<engine::Image>(self, "amountBack/fill", "RedeemCard");
    tip = Bind<engine::Text>(self, "tip", "RedeemCard");
    outText = Bind<engine::Text>(self, "outText", "RedeemCard");
    card = Bind<engine::Image>(self, "card", "RedeemCard");
    cardBtn = Bind<engine::Button>(self, "cardBtn", "RedeemCard");
}

void RedeemCard::Init(const GiftCardData& data) {
    BindChildren();
    _data = data;
    m_price = 0;
    if (economy::Micros cost = 0; economy::ParseMicros(data.cost, cost)) m_price = economy::FromMicros(cost);
    SetText(tip, data.name);
    std::string iconName = "chip_icon";
    switch (data.cardType) {
        case common::kCashCardMoney: iconName = economy::RewardDatas::GetMoneyRewardIconName(false); break;
        case common::kCashCardFruit20:
        case common::kCashCardFruit25: iconName = "fruits"; break;
        default: break;
    }
    if (icon) icon->SetSprite(data.cardType == common::kCashCardSlots ? PanelSprite("Common/slots_icon") : RewardIcon(iconName));
    switch (data.cardType) {
        case common::kCashCardMoney: ShowProgress(DollarBalance()); break;
        case common::kCashCardCoin: ShowProgress(CoinBalance()); break;
        default:
            SetText(moneyText, data.cost);
            if (progress) progress->SetFillAmount(0);
            break;
    }
    const char* face = data.icon == "AMAZON" ? "MainUI/Redeem/a" : data.icon == "PAYPAL" ? "MainUI/Redeem/p"
                       : data.icon == "MONEY"                    ? "MainUI/Redeem/$"
                                                                 : nullptr;
    if (card && face) card->SetSprite(PanelSprite(face));
    economy::Micros payout = 0;
    SetText(outText, economy::ParseMicros(data.value, payout) ? DollarPrice(economy::FromMicros(payout)) : "$" + data.value);
    if (!m_wired) {
        OnClick(cardBtn, [this] { OnClickBackBtn(); });
        m_wired = true;
    }
}

void RedeemCard::ShowProgress(double balance) {
    const bool money = _data.cardType == common::kCashCardMoney;
    const std::string have = money ? common::FormatDollars(balance) : CoinText(static_cast<float>(balance));
    const std::string price = money ? DollarPrice(m_price) : common::FormatN0(m_price);
    SetText(moneyText, have + " / " + price);
    if (progress) progress->SetFillAmount(Covered(balance, m_price));
}

float RedeemCard::Covered(double have, double need) {
    if (!(need > 0)) return have >= 0 ? 1.0f : 0.0f;
    return static_cast<float>(std::clamp(have / need, 0.0, 1.0));
}

void RedeemCard::SetHasFruitNum(int count) {
    int need = 0;
    if (_data.cardType == common::kCashCardFruit25) need = 25;
    else if (_data.cardType == common::kCashCardFruit20) need = 20;
    else return;
    SetText(moneyText, std::to_string(count) + "/" + std::to_string(need));
    if (progress) progress->SetFillAmount(Covered(count, need));
    m_hasFruitNum = count;
}

void RedeemCard::SetMoney(float dollars) {
    m_money = dollars;
    if (_data.cardType == common::kCashCardMoney) ShowProgress(dollars);
}

void RedeemCard::SetGolds(float coins) {
    m_golds = coins;
    if (_data.cardType == common::kCashCardCoin) ShowProgress(coins);
}

void RedeemCard::OnClickBackBtn() {
    common::LogInfo("CLICK" + std::to_string(m_hasFruitNum));
    const auto notice = [](const std::string& text) { UIManager::CallUICmd(UICommands::ShowNotice, {text}); };
    if (_data.cardType == common::kCashCardSlots) {
        notice(GameText(ui::kTextSlotsCardNotice));
        return;
    }
    if (_data.cardType == common::kCashCardFruit25 || _data.cardType == common::kCashCardFruit20) {
        const int need = _data.cardType == common::kCashCardFruit25 ? 25 : 20;
        if (m_hasFruitNum < need) notice(GameText(ui::kTextFruitKindsMissing, need - m_hasFruitNum));
        else notice(GameText(ui::kTextCashOutUnavailable));
        return;
    }
    // Compared exactly, in millionths: a balance of 9.99 never covers 10.
    economy::Micros cost = 0;
    if (!economy::ParseMicros(_data.cost, cost)) {
        common::LogWarning("RedeemCard: the offer's cost is not a number: " + common::LogExcerpt(_data.ToString()));
        return;
    }
    economy::Micros balance = 0;
    if (Stats()) balance = _data.cardType == common::kCashCardMoney ? Stats()->Dollar().CurrentMicros() : Stats()->Coin().CurrentMicros();
    if (balance < cost) {
        // Each in the form the player reads that balance in: "$0.50", "4,991,660".
        const double shortfall = economy::FromMicros(cost - balance);
        if (_data.cardType == common::kCashCardMoney) notice(GameText(ui::kTextDollarsShort, common::FormatDollars(shortfall)));
        else if (_data.cardType == common::kCashCardCoin) notice(GameText(ui::kTextCoinsShort, common::FormatN0(std::ceil(shortfall))));
        return;
    }
    economy::GameManager* game = economy::GameManager::Instance;
    if (!game || !game->cash_switch) {
        notice(GameText(ui::kTextCashOutUnavailable));
        return;
    }
    const std::string address = RedeemPanel::CashOutAddress();
    if (address.empty() || !engine::OpenUrl(address)) notice(GameText(ui::kTextCashOutUnavailable));
}

// --- panel

std::string RedeemPanel::CashOutAddress() {
    economy::GameManager* game = economy::GameManager::Instance;
    net::IQzUtil* util = game ? game->util : nullptr;
    if (!util) {
        common::LogWarning("RedeemPanel: no request channel; no cash-out page");
        return "";
    }
    const std::string timestamp = util->GetTimeStamp();
    const std::string userId = util->GetUserID();
    const std::string signature =
        common::CashoutSignature(util->GetAuthorization(), userId, timestamp, util->GetURLSignAuthStr());
    // Every value is percent-encoded: a user id holding "#" or "&" would
    // otherwise move the time stamp and signature out of the query.
    using engine::HttpClient;
    const std::string base = util->GetAPI(net::RequestUrl::webCashout) + "?" +
                             HttpClient::EncodeForm({{"user_id", userId}, {"timestamp", timestamp}}) + "&signature=";
    // The signature lets anyone holding the address see the page: it stays out of the log.
    common::LogInfo("cash-out page " + base + "(signature)");
    return base + HttpClient::UrlEncode(signature);
}

void RedeemPanel::InitElement(engine::GameObject* parent) {
    Mgr = parent ? parent->GetComponent<ui::SecondUIModul>() : nullptr;
    engine::GameObject* self = gameObject();
    coinText = Bind<engine::Text>(self, "root/root/Coin_background/Coin_text", kOwner);
    dollarText = Bind<engine::Text>(self, "root/root/Dollar_background/Dollar_text", kOwner);
    backBtn = Bind<engine::Button>(self, "root/backBtn", kOwner);
    historyBtn = Bind<engine::Button>(self, "root/histroyBtn", kOwner);
    tipsText = Bind<engine::Text>(self, "broot/tipText", kOwner);
    scrollView = BindObject(self, "root/ScrollView", kOwner);
    cardScroll = Bind<engine::ScrollView>(self, "root/ScrollView", kOwner);
    SetText(tipsText, GameText(ui::kTextTip));
    redeemData = GetComponent<RedeemData>();
    if (!redeemData) redeemData = self->AddComponent<RedeemData>();
    redeemData->redeemPanel = this;
    if (auto* pattern = Bind<RedeemCard>(self, kCardPath, kOwner)) cardItems.push_back(pattern);
    OnClick(backBtn, [this] { CloseUI(); });
    OnClick(historyBtn, [this] { UIManager::CallUICmd(UICommands::OpenTransactionPanel, {gameObject()->SiblingIndex()}); });
    self->SetActive(false);
    SetMaskControl(true);
    RegisterCMD(UICommands::OpenCashOut_Coin, [this](const ui::UIArgs& args) { Open(args); });
    RegisterCMD(UICommands::OpenCashOut_Dollar, [this](const ui::UIArgs& args) { Open(args); });
    RegisterCMD(UICommands::RefreshHUDTopBar, [this](const ui::UIArgs& args) { SetCurrency(args); });
    RegisterCMD(UICommands::RefreshAllFruitNum, [this](const ui::UIArgs& args) {
        int count = 0;
        if (ArgInt(args, 0, count)) hasFruitNum = count;
    });
    net::InnerMessageCenter::RegisterInnerMsgDealer(common::InnerMessageType::CashList, redeemData);
}

void RedeemPanel::OnDestroy() {
    // The message centre was given this component as a dealer, so it is taken out before the panel
    // goes and no later cash list is sent to it.
    if (redeemData) net::InnerMessageCenter::UnregisterInnerMsgDealer(common::InnerMessageType::CashList, redeemData);
    ui::UIBaseElement::OnDestroy();
}

void RedeemPanel::Open(const ui::UIArgs& args) {
    int opener = 0;
    // An int argument is the opener's sibling index, and the panel is placed above it; with no
    // such argument the order stays as it is.
    if (args.Is<int>(0) && args.Read(0, opener)) PlaceAboveSibling(opener);
    OpenUI();
}

void RedeemPanel::OpenUI() {
    ui::UIBaseElement::OpenUI();
    gameObject()->SetActive(true);
    if (cardScroll) cardScroll->ScrollToTop();
    // The cards do not listen for balance changes, so each opening brings them up to date. Every
    // card gets all three values and shows the one that fits its type.
    for (RedeemCard* card : cardItems) {
        card->SetHasFruitNum(hasFruitNum);
        card->SetMoney(DollarBalance());
        card->SetGolds(CoinBalance());
    }
}

void RedeemPanel::CloseUI() {
    ui::UIBaseElement::CloseUI();
    gameObject()->SetActive(false);
}

void RedeemPanel::SetCurrency(const ui::UIArgs& args) {
    economy::CurrencyType type{};
    float balance = 0;
    if (!args.Read(0, type) || !args.Read(1, balance)) return;
    if (type == economy::CurrencyType::money) SetText(dollarText, common::FormatDollars(balance));
    else if (type == economy::CurrencyType::chip) SetText(coinText, CoinText(balance));
}

void RedeemPanel::PlaceCard(RedeemCard* card, std::size_t index) {
    engine::RectTransform* rect = card->gameObject()->Rect();
    if (!rect) return;
    // Two columns, top row first.
    const float x = index % 2 == 0 ? -245.0f : 245.0f;
    // Integer division gives the row: index 3 is in row 1, right column, at (245, -10), and index
    // 4 starts row 2 at (-245, -460).
    const float y = 440.0f - 450.0f * static_cast<float>(index / 2);
    rect->SetAnchoredPosition({x, y});
}

void RedeemPanel::SetCashListData(const std::vector<GiftCardData>& list) {
    if (cardItems.empty()) return;
    RedeemCard* pattern = cardItems.front();
    if (list.empty()) {
        for (RedeemCard* card : cardItems) card->gameObject()->SetActive(false);
        return;
    }
    // A later list reuses the cards there are and adds what it needs.
    engine::GameObject* content = pattern->gameObject()->Parent();
    // The set of cards only grows: after 5 offers, a list of 3 leaves cards 3 and 4 inactive for
    // later use. If a copy cannot be made the loop stops, and the offers beyond the last card are
    // not shown.
    while (cardItems.size() < list.size()) {
        engine::GameObject* copy = ClonePattern(gameObject(), kCardPath, content);
        auto* card = copy ? copy->GetComponent<RedeemCard>() : nullptr;
        if (!card) break;
        cardItems.push_back(card);
    }
    for (std::size_t i = 0; i < cardItems.size(); ++i) {
        RedeemCard* card = cardItems[i];
        const bool used = i < list.size();
        card->gameObject()->SetActive(used);
        if (!used) continue;
        card->Init(list[i]);
        PlaceCard(card, i);
    }
}

}  // namespace panels
