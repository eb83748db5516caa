// TopBar: the always-visible strip of the play screen — coin and money
// balances, the fruit kinds collected out of 25, the menu and redeem
// buttons, and the lucky wheel button with its progress ring, red point and
// idle animation. It holds no game state: the figures arrive by UI commands
// (balances from the statistics module, fruit counts from the collection,
// lucky-free progress from each settled shot) and its buttons send commands
// that open other panels. A panel of the HUD layer.
#pragma once

#include "common/vector.hpp"
#include "engine/tween/sequence.hpp"
#include "ui/ui_args.hpp"
#include "ui/ui_base_element.hpp"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace ui {
class HUDUIModul;
}

namespace panels {

class TopBar : public ui::UIBaseElement {
public:
    ui::HUDUIModul* Mgr = nullptr;

    engine::Text* coinText = nullptr;
    engine::Text* dollarText = nullptr;
    engine::Text* fruitNumText = nullptr;
    engine::Button* coinBtn = nullptr;
    engine::Button* dollarBtn = nullptr;
    engine::Button* menuBtn = nullptr;
    engine::Button* fruitBtn = nullptr;
    engine::Button* redeemBtn = nullptr;
    engine::Button* spinBtn = nullptr;
    common::Vec3 spinBtnPos{};
    engine::GameObject* spinRedPoint = nullptr;
    engine::Text* spinNumText = nullptr;
    engine::Image* fruitImage = nullptr;
    engine::Image* chipImage = nullptr;
    engine::Image* moneyImage = nullptr;
    engine::Button* turntableBtn = nullptr;
    common::Vec3 turntableBtnPos{};
    engine::Image* turntableProgress = nullptr;
    engine::Image* turntableArrow = nullptr;
    engine::Image* turntableMain = nullptr;
    engine::Image* turntableAnchor = nullptr;
    engine::Image* turntableName = nullptr;
    engine::GameObject* turntableRedPoint = nullptr;
    engine::Text* turntableNumText = nullptr;

    void InitElement(engine::GameObject* parent) override;

    // type: CurrencyType (money 1, chip 2); a running count is not stopped
    // by a newer one.
    void SetCurrency(int type, float newValue, float duration, float oldValue);
    void RefreshTurntableProgress(float x);
    bool IdleAnimationPlaying() const;

private:
    void Bind();
    void WireButtons();
    void RegisterCommands();
    void CreateTurntableBtnAnim();
    void RefreshAllFruitNum(const ui::UIArgs& args);
    void RefreshSpinNum(const ui::UIArgs& args);

    engine::Sequence _turntableMainAnim;
    engine::Sequence _turntableArrowAnim;
};

}  // namespace panels
