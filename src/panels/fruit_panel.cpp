#include "panels/fruit_panel.hpp"

#include "common/log.hpp"
#include "economy/fruit_data.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "net/inner_message_center.hpp"
#include "panels/panel_kit.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

using ui::UICommands;

namespace {
constexpr const char* kOwner = "FruitPanel";
}

void FruitCell::Awake() {
    iconImage = Bind<engine::Image>(gameObject(), "Image", "FruitCell");
    numText = Bind<engine::Text>(gameObject(), "Text", "FruitCell");
}

// Cells are placed by hand from the viewport's size. With 1000 x 1160 a cell's pitch is 200 x 200
// and its size 180 x 184; index 7 is column 2, row 1, which gives x = 0 and y = 580 - 300 = 280.
void FruitScrollView::Init() {
    cells.clear();
    engine::GameObject* content = gameObject()->Find("Content");
    engine::RectTransform* viewport = gameObject()->Rect();
    if (!content || !viewport) {
        common::LogError("FruitScrollView: no Content under the viewport");
        return;
    }
    const common::Vec2 size = viewport->Size();
    const float cellW = size.x / Columns;
    // Dividing by Columns works for the height because the grid has as many rows as columns. Rows
    // are stacked from the top, so the 160 units held back stay free below them.
    const float cellH = (size.y - 160) / Columns;
    for (std::size_t i = 0; i < content->ChildCount(); ++i) {
        engine::GameObject* child = content->GetChild(i);
        auto* cell = child->GetComponent<FruitCell>();
        if (!cell) continue;
        // Counts the cells collected so far, not the children, so a child without a FruitCell
        // leaves no hole in the grid.
        const int index = static_cast<int>(cells.size());
        const int column = index % Columns, row = index / Columns;
        if (engine::RectTransform* rect = child->Rect()) {
            rect->SetSizeDelta({cellW - 20, cellH - 16});
            // The 2 is the middle column of five; it has to change if Columns does.
            rect->SetAnchoredPosition({(static_cast<float>(column) - 2) * cellW,
                                       size.y * 0.5f - cellH * (static_cast<float>(row) + 0.5f)});
        }
        cells.push_back(cell);
    }
}

FruitPanel* FruitPanel::Find(ui::SecondUIModul* layer) {
    if (!layer) {
        ui::UIManager* mgr = ui::UIManager::Instance();
        layer = mgr ? mgr->secondUI : nullptr;
    }
    return layer && layer->fruitPanel ? layer->fruitPanel->GetComponent<FruitPanel>() : nullptr;
}

void FruitPanel::InitElement(engine::GameObject* parent) {
    Mgr = parent ? parent->GetComponent<ui::SecondUIModul>() : nullptr;
    engine::GameObject* self = gameObject();
    fruitData = GetComponent<economy::FruitData>();
    if (!fruitData) fruitData = self->AddComponent<economy::FruitData>();
    scrollView = Bind<FruitScrollView>(self, "root/ScrollView/Viewport", kOwner);
    redeemBtn = Bind<engine::Button>(self, "broot/redeemBtn", kOwner);
    closeBtn = Bind<engine::Button>(self, "root/backBtn", kOwner);
    numText = Bind<engine::Text>(self, "broot/numText", kOwner);
    if (scrollView) scrollView->Init();
    net::InnerMessageCenter::RegisterInnerMsgDealer(common::InnerMessageType::Fruit, fruitData);
    OnClick(redeemBtn, [this] { ui::UIManager::CallUICmd(UICommands::OpenCashOut_Coin, {gameObject()->SiblingIndex()}); });
    OnClick(closeBtn, [this] { CloseUI(); });
    SetMaskControl(true);
    RegisterCMD(UICommands::OpenFruitPanel, [this](const ui::UIArgs& args) { OpenFruitPanel(args); });
    RegisterCMD(UICommands::RefreshAllFruitNum, [this](const ui::UIArgs& args) { RefreshAllFruitNum(args); });
    self->SetActive(false);
}

// The message center was given the pointer to fruitData, so it has to be unregistered before this
// object goes away.
void FruitPanel::OnDestroy() {
    if (fruitData) net::InnerMessageCenter::UnregisterInnerMsgDealer(common::InnerMessageType::Fruit, fruitData);
    ui::UIBaseElement::OnDestroy();
}

void FruitPanel::OpenFruitPanel(const ui::UIArgs& args) {
    int opener = 0;
    // The opener's sibling index is optional; the menu passes its own so that the album lands just
    // above it.
    if (args.Is<int>(0) && args.Read(0, opener)) PlaceAboveSibling(opener);
    OpenUI();
}

void FruitPanel::OpenUI() {
    ui::UIBaseElement::OpenUI();
    gameObject()->SetActive(true);
    RefreshFruitData(fruitData ? &fruitData->fruitDic : nullptr);
}

void FruitPanel::CloseUI() {
    ui::UIBaseElement::CloseUI();
    gameObject()->SetActive(false);
}

void FruitPanel::RefreshAllFruitNum(const ui::UIArgs& args) {
    int count = 0;
    if (ArgInt(args, 0, count)) hasFruitNum = count;
    // The label takes the argument as text even when it is not a readable int, in which case
    // hasFruitNum keeps its old value. A count of 7 shows "7/25".
    SetText(numText, ArgText(args, 0) + "/25");
}

void FruitPanel::RefreshFruitData(const common::Json* fruitDic) {
    if (!scrollView) return;
    common::LogInfo("1111111cellcount:" + std::to_string(scrollView->cells.size()));
    for (std::size_t i = 0; i < scrollView->cells.size(); ++i) {
        FruitCell* cell = scrollView->cells[i];
        const std::string key = std::to_string(2001 + i);
        if (cell->iconImage) cell->iconImage->SetSprite(RewardIcon("fruit" + std::to_string(i + 1) + "_icon"));
        std::string number = "0";
        bool owned = false;
        if (fruitDic && fruitDic->is_object() && fruitDic->contains(key)) {
            const common::Json& held = (*fruitDic)[key];
            number = common::TextForm(held);
            owned = held.is_number() ? held.get<double>() > 0 : number != "0" && !number.empty();
        }
        SetText(cell->numText, number);
        // A fruit not yet won shows as a faded shape, so the album reads as what is left to collect.
        if (cell->iconImage) cell->iconImage->SetColor(owned ? common::Color::White() : FruitCell::UnownedTint);
    }
}

void FruitPanel::RefreshFruitNum(economy::RewardCategory type, float rewardValue) {
    if (fruitData) fruitData->AddFruitNum(type, rewardValue);
    // A type of 2003 gives the event "fruit3" and the flag "TrackEventfruit3". Every win is added
    // to the collection above, but the flag lets the event out just once per fruit.
    const std::string name = "fruit" + std::to_string(static_cast<int>(type) - 2000);
    const std::string pref = "TrackEvent" + name;
    if (engine::Preferences::HasKey(pref)) return;
    engine::Preferences::SetInt(pref, 1);
    engine::Preferences::Save();
    TrackEvent(name);
}

}  // namespace panels
