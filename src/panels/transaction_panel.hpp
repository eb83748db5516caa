// The withdrawal history: one row per withdrawal with what was paid, where
// to, when, and its status. Opening it asks the backend for the list; the
// list arrives as the inner message WithdrawHistory and replaces the rows.
// A modal panel of the second layer (OpenTransactionPanel).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/color.hpp"
#include "common/inner_msg.hpp"
#include "common/json.hpp"
#include "common/transaction_status.hpp"
#include "engine/scene/component.hpp"
#include "ui/ui_args.hpp"
#include "ui/ui_base_element.hpp"

namespace engine {
class Button;
class Image;
class ScrollView;
class Text;
}  // namespace engine

namespace panels {

struct TransactionDataArg {
    int id = 0;
    int user_id = 0;
    int cash_id = 0;
    int freeze_type = 0;  // the offer's common::CashCardKind: money, else coins
    float freeze_amount = 0;
    std::string address;
    int status = 0;       // a common::TransactionStatus
    std::string created_at;
    std::string updated_at;
    std::string currency;
    std::string name;
    float out_amount = 0;

    // Field by field from an object whose keys are the field names; a field
    // that is missing or of another kind keeps its default.
    static TransactionDataArg FromJson(const common::Json& object);
    std::string ToString() const;
};

class TransactionData : public common::IInnerMsgDealer {
public:
    // Rows read from a history reply (each becomes a row of the panel); a
    // player with years of withdrawals has a few dozen.
    static constexpr std::size_t kMaxRows = 500;
    std::function<void(const std::vector<TransactionDataArg>&)> OnRecieveTransactionData;
    void DealMsg(const common::InnerMsg& msg) override;
};

class TransactionItem : public engine::Component {
public:
    // The status pill's tint: paid green, refused red, anything still on its
    // way (or unknown) a quiet grey.
    static common::Color StatusColor(int status);

    engine::Image* icon = nullptr;
    engine::Text* infoText = nullptr;
    engine::Text* outText = nullptr;
    engine::Text* timeText = nullptr;
    engine::Text* statusText = nullptr;
    engine::Image* statusBack = nullptr;  // the pill behind statusText, tinted by the status
    void Awake() override;
    void SetItem(const TransactionDataArg& record);

private:
    void BindChildren();
    bool m_bound = false;
};

class TransactionPanel : public ui::UIBaseElement {
public:
    static constexpr float ROW_STEP = 215;

    TransactionItem* itemPrefab = nullptr;
    engine::Button* closeBtn = nullptr;
    engine::GameObject* noHistoryImg = nullptr;
    engine::ScrollView* scrollView = nullptr;
    std::vector<TransactionItem*> _currentItemList;

    void InitElement(engine::GameObject* parent) override;
    engine::Button* BackButton() const override { return closeBtn; }
    void OnDestroy() override;
    void Open(const ui::UIArgs& args);
    void CloseUI() override;
    void ShowRecords(const std::vector<TransactionDataArg>& records);
    TransactionData& Data() { return _data; }

private:
    TransactionData _data;
    float m_firstRowY = 0;
};

}  // namespace panels
