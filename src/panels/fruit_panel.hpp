// The fruit album: a 5 x 5 grid of the 25 collectible fruits with the number
// owned of each, and a redeem button for the fruit cards. FruitPanel is a
// modal panel of the second layer (OpenFruitPanel, RefreshAllFruitNum); it
// keeps the collection (FruitData) registered for the backend's fruit
// message. FruitScrollView lays out its cells; FruitCell is one fruit.
#pragma once

#include "common/color.hpp"

#include <vector>

#include "common/json.hpp"
#include "economy/reward_category.hpp"
#include "engine/scene/component.hpp"
#include "ui/ui_args.hpp"
#include "ui/ui_base_element.hpp"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace economy {
class FruitData;
}

namespace ui {
class SecondUIModul;
}

namespace panels {

class FruitCell : public engine::Component {
public:
    // The icon's tint while none of that fruit is owned.
    static constexpr common::Color UnownedTint{0.45f, 0.42f, 0.6f, 0.4f};
    engine::Image* iconImage = nullptr;
    engine::Text* numText = nullptr;
    void Awake() override;
};

class FruitScrollView : public engine::Component {
public:
    static constexpr int Columns = 5;
    std::vector<FruitCell*> cells;
    // Sizes the grid to the viewport and collects the cells under "Content".
    void Init();
};

class FruitPanel : public ui::UIBaseElement {
public:
    static constexpr int FruitKinds = 25;

    ui::SecondUIModul* Mgr = nullptr;
    economy::FruitData* fruitData = nullptr;
    FruitScrollView* scrollView = nullptr;
    engine::Button* redeemBtn = nullptr;
    engine::Button* closeBtn = nullptr;
    engine::Text* numText = nullptr;
    int hasFruitNum = 0;

    // The album the second layer made (null when there is none).
    static FruitPanel* Find(ui::SecondUIModul* layer);

    void InitElement(engine::GameObject* parent) override;
    engine::Button* BackButton() const override { return closeBtn; }
    void OnDestroy() override;
    void OpenFruitPanel(const ui::UIArgs& args);
    void OpenUI() override;
    void CloseUI() override;
    void RefreshAllFruitNum(const ui::UIArgs& args);
    void RefreshFruitData(const common::Json* fruitDic);
    // A won fruit: into the collection, and its first-time analytics event.
    void RefreshFruitNum(economy::RewardCategory type, float rewardValue);
};

}  // namespace panels
