#include "panels/transaction_panel.hpp"

#include "common/cash_card_kind.hpp"
#include "common/log.hpp"
#include "common/number_format.hpp"
#include "common/reply_number.hpp"
#include "economy/game_manager.hpp"
#include "economy/reward_datas.hpp"
#include "engine/engine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/text.hpp"
#include "net/inner_message_center.hpp"
#include "panels/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

namespace {
constexpr const char* kOwner = "TransactionPanel";
// Used both to bind the first row and to name the pattern for further copies, so the two cannot
// drift apart.
constexpr const char* kRowPath = "root/Scroll View/Viewport/Content/CardItem";

template <typename T>
void ReadField(const common::Json& o, const char* key, T& out) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) out = it->get<std::string>();
        else if (!it->is_null()) out = common::TextForm(*it);
    } else if constexpr (std::is_same_v<T, int>) {
        if (it->is_number_integer()) out = it->get<int>();
    } else if (const auto amount = common::ReadAmount(*it)) {
        out = static_cast<T>(*amount);
    } else {
        // NaN, infinity or a negative sum would reach the row as "$nan".
        common::LogWarning(std::string("TransactionData: \"") + key + "\" is not an amount; read as 0");
    }
}
}  // namespace

// An element that is not an object still yields a record, one with default values, and therefore
// still takes up a row.
TransactionDataArg TransactionDataArg::FromJson(const common::Json& o) {
    TransactionDataArg r;
    if (!o.is_object()) return r;
    ReadField(o, "id", r.id);
    ReadField(o, "user_id", r.user_id);
    ReadField(o, "cash_id", r.cash_id);
    ReadField(o, "freeze_type", r.freeze_type);
    ReadField(o, "freeze_amount", r.freeze_amount);
    ReadField(o, "address", r.address);
    ReadField(o, "status", r.status);
    ReadField(o, "created_at", r.created_at);
    ReadField(o, "updated_at", r.updated_at);
    ReadField(o, "currency", r.currency);
    ReadField(o, "name", r.name);
    ReadField(o, "out_amount", r.out_amount);
    return r;
}

// Writes the same keys that FromJson reads, so a field added to one belongs in the other too.
std::string TransactionDataArg::ToString() const {
    common::Json j = {{"id", id},           {"user_id", user_id},       {"cash_id", cash_id},
                      {"freeze_type", freeze_type}, {"freeze_amount", freeze_amount}, {"address", address},
                      {"status", status},   {"created_at", created_at}, {"updated_at", updated_at},
                      {"currency", currency}, {"name", name},           {"out_amount", out_amount}};
    return j.dump();
}

void TransactionData::DealMsg(const common::InnerMsg& msg) {
    if (msg.msgType != common::InnerMessageType::WithdrawHistory) return;
    std::vector<TransactionDataArg> records;
    if (msg.data.is_array()) {
        const std::size_t count = common::EntriesToRead(msg.data, kMaxRows, "the withdrawal history");
        for (std::size_t i = 0; i < count; ++i) records.push_back(TransactionDataArg::FromJson(msg.data[i]));
    } else {
        // Anything but a list reads as no history, so the panel stays usable.
        common::LogWarning("TransactionData: the withdrawal history is not a list");
    }
    if (OnRecieveTransactionData) OnRecieveTransactionData(records);
}

void TransactionItem::Awake() { BindChildren(); }

void TransactionItem::BindChildren() {
    if (m_bound) return;
    m_bound = true;
    engine::GameObject* self = gameObject();
    icon = Bind<engine::Image>(self, "icon", "TransactionItem");
    infoText = Bind<engine::Text>(self, "infoText", "TransactionItem");
    outText = Bind<engine::Text>(self, "outText", "TransactionItem");
    timeText = Bind<engine::Text>(self, "timeText", "TransactionItem");
    statusText = Bind<engine::Text>(self, "statusBack/statusText", "TransactionItem");
    statusBack = Bind<engine::Image>(self, "statusBack", "TransactionItem");
}

common::Color TransactionItem::StatusColor(int status) {
    switch (status) {
        case common::kTransactionSuccess: return {0.18f, 0.68f, 0.33f, 1};
        case common::kTransactionFailed: return {0.88f, 0.28f, 0.23f, 1};
        default: return {0.54f, 0.5f, 0.66f, 1};
    }
}

void TransactionItem::SetItem(const TransactionDataArg& record) {
    BindChildren();
    if (icon)
        icon->SetSprite(RewardIcon(record.freeze_type == common::kCashCardMoney ? economy::RewardDatas::GetMoneyRewardIconName(false) : "chip_icon"));
    SetText(timeText, record.created_at);
    SetText(infoText, "email: " + record.address);
    SetText(outText, common::FormatDollars(record.out_amount) + " - " + record.name);
    SetText(statusText, common::TransactionStatusName(record.status));
    if (statusBack) statusBack->SetColor(StatusColor(record.status));
}

void TransactionPanel::InitElement(engine::GameObject*) {
    engine::GameObject* self = gameObject();
    itemPrefab = Bind<TransactionItem>(self, kRowPath, kOwner);
    closeBtn = Bind<engine::Button>(self, "root/backBtn", kOwner);
    noHistoryImg = BindObject(self, "root/nohistory", kOwner);
    scrollView = Bind<engine::ScrollView>(self, "root/Scroll View", kOwner);
    if (itemPrefab) {
        // The pattern is also the first visible row, so the pool starts with one entry. It is
        // hidden until records arrive, and its height becomes the base from which the others are
        // placed.
        _currentItemList.push_back(itemPrefab);
        itemPrefab->gameObject()->SetActive(false);
        if (auto* rect = itemPrefab->gameObject()->Rect()) m_firstRowY = rect->AnchoredPosition().y;
    }
    OnClick(closeBtn, [this] { CloseUI(); });
    // The callback is set before the dealer is registered, so a message arriving right after
    // registration already finds its receiver.
    _data.OnRecieveTransactionData = [this](const std::vector<TransactionDataArg>& records) { ShowRecords(records); };
    net::InnerMessageCenter::RegisterInnerMsgDealer(common::InnerMessageType::WithdrawHistory, &_data);
    RegisterCMD(ui::UICommands::OpenTransactionPanel, [this](const ui::UIArgs& args) { Open(args); });
    SetMaskControl(true);
    self->SetActive(false);
}

// _data is a member and dies with the panel. Without this removal the message centre would keep a
// pointer to a destroyed object.
void TransactionPanel::OnDestroy() {
    net::InnerMessageCenter::UnregisterInnerMsgDealer(common::InnerMessageType::WithdrawHistory, &_data);
    ui::UIBaseElement::OnDestroy();
}

// The no-history picture stands in until the reply comes. The opener's sibling index is optional.
// Without a game manager or message centre the panel still opens, just without asking for a list.
void TransactionPanel::Open(const ui::UIArgs& args) {
    SetActive(noHistoryImg, true);
    int opener = 0;
    if (args.Is<int>(0) && args.Read(0, opener)) PlaceAboveSibling(opener);
    economy::GameManager* game = economy::GameManager::Instance;
    if (net::InnerMessageCenter* center = game ? game->innerMessageCenter : nullptr) center->RequestWithdrawHistory();
    else common::LogWarning("TransactionPanel: no message centre; the history cannot be asked for");
    OpenUI();
    gameObject()->SetActive(true);
}

void TransactionPanel::CloseUI() {
    ui::UIBaseElement::CloseUI();
    gameObject()->SetActive(false);
}

// The pool grows to the longest list seen and does not shrink. With 5 rows and 3 records, rows 0
// to 2 are filled and rows 3 and 4 hidden. Each pointer is checked before it enters the pool, so
// the loops use them without a test.
void TransactionPanel::ShowRecords(const std::vector<TransactionDataArg>& records) {
    if (records.empty()) {
        for (TransactionItem* row : _currentItemList) row->gameObject()->SetActive(false);
        SetActive(noHistoryImg, true);
        return;
    }
    SetActive(noHistoryImg, false);
    engine::GameObject* content = itemPrefab ? itemPrefab->gameObject()->Parent() : nullptr;
    // Copies are added until there is a row for each record. A failed copy ends the loop, which
    // would otherwise not finish, and the records beyond the pool are then not shown.
    while (itemPrefab && _currentItemList.size() < records.size()) {
        engine::GameObject* copy = ClonePattern(gameObject(), kRowPath, content);
        auto* row = copy ? copy->GetComponent<TransactionItem>() : nullptr;
        if (!row) break;
        _currentItemList.push_back(row);
    }
    for (std::size_t i = 0; i < _currentItemList.size(); ++i) {
        TransactionItem* row = _currentItemList[i];
        const bool used = i < records.size();
        row->gameObject()->SetActive(used);
        if (!used) continue;
        // Rows are placed by hand at a fixed step below the first: with a first row at 0, row 2
        // sits at -430. The horizontal position is kept.
        if (auto* rect = row->gameObject()->Rect())
            rect->SetAnchoredPosition({rect->AnchoredPosition().x, m_firstRowY - ROW_STEP * static_cast<float>(i)});
        row->SetItem(records[i]);
    }
    // A new list is read from its newest record.
    if (scrollView) scrollView->ScrollToTop();
}

}  // namespace panels
