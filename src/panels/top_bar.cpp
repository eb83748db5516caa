#include "panels/top_bar.hpp"

#include <cmath>

#include "common/log.hpp"
#include "common/number_format.hpp"
#include "economy/currency.hpp"
#include "economy/reward_datas.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/engine.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/scene/object_tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "panels/panel_kit.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

using ui::UICommands;
using ui::UIManager;

namespace {
constexpr const char* kOwner = "TopBar";
}

// Figures start blank and both red points hidden, so nothing stale from the scene shows before the
// first refresh command. The animation is built before the commands are registered, because one
// handler plays and pauses its sequences.
void TopBar::InitElement(engine::GameObject* parent) {
    Mgr = parent ? parent->GetComponent<ui::HUDUIModul>() : nullptr;
    Bind();
    SetText(fruitNumText, "");
    SetText(spinNumText, "");
    SetActive(spinRedPoint, false);
    if (turntableProgress) turntableProgress->SetFillAmount(0);
    SetActive(turntableRedPoint, false);
    // Until the install is confirmed the redeem button stays hidden. The UpdateNoOrgincResult
    // handler repeats this decision when the answer changes, so the two places have to agree.
    if (!InstallConfirmed()) {
        SetActive(redeemBtn, false);
        if (moneyImage) moneyImage->SetSprite(RewardIcon(economy::RewardDatas::GetMoneyRewardIconName(false)));
    }
    WireButtons();
    CreateTurntableBtnAnim();
    RegisterCommands();
}

void TopBar::Bind() {
    engine::GameObject* self = gameObject();
    coinText = panels::Bind<engine::Text>(self, "topRoot/chipback/Coin_background/Coin_text", kOwner);
    dollarText = panels::Bind<engine::Text>(self, "topRoot/moneyback/Dollar_background/Dollar_text", kOwner);
    fruitNumText = panels::Bind<engine::Text>(self, "topRoot/fruitback/fruit_btn/fruitNum_text", kOwner);
    coinBtn = panels::Bind<engine::Button>(self, "topRoot/chipback", kOwner);
    dollarBtn = panels::Bind<engine::Button>(self, "topRoot/moneyback", kOwner);
    menuBtn = panels::Bind<engine::Button>(self, "topRoot/menuBtn", kOwner);
    fruitBtn = panels::Bind<engine::Button>(self, "topRoot/fruitback", kOwner);
    redeemBtn = panels::Bind<engine::Button>(self, "root/Redeem_btn", kOwner);
    spinBtn = panels::Bind<engine::Button>(self, "root/spin_btn", kOwner);
    // Read once at binding, so this is the position laid out in the scene, before anything moves
    // the button.
    if (spinBtn) spinBtnPos = spinBtn->gameObject()->LocalPosition();
    spinRedPoint = BindObject(self, "root/spin_btn/redPoint", kOwner);
    spinNumText = panels::Bind<engine::Text>(self, "root/spin_btn/redPoint/spinNum_text", kOwner);
    fruitImage = panels::Bind<engine::Image>(self, "topRoot/fruitback/fruit", kOwner);
    chipImage = panels::Bind<engine::Image>(self, "topRoot/chipback/chip", kOwner);
    moneyImage = panels::Bind<engine::Image>(self, "topRoot/moneyback/money", kOwner);
    turntableBtn = panels::Bind<engine::Button>(self, "root/turntable_btn", kOwner);
    if (turntableBtn) turntableBtnPos = turntableBtn->gameObject()->LocalPosition();
    turntableProgress = panels::Bind<engine::Image>(self, "root/turntable_btn/progress", kOwner);
    turntableArrow = panels::Bind<engine::Image>(self, "root/turntable_btn/arrow", kOwner);
    turntableMain = panels::Bind<engine::Image>(self, "root/turntable_btn/mainTurntable", kOwner);
    turntableAnchor = panels::Bind<engine::Image>(self, "root/turntable_btn/anchor", kOwner);
    turntableName = panels::Bind<engine::Image>(self, "root/turntable_btn/nameImg", kOwner);
    turntableRedPoint = BindObject(self, "root/turntable_btn/redPoint", kOwner);
    turntableNumText = panels::Bind<engine::Text>(self, "root/turntable_btn/redPoint/freeNum_text", kOwner);
}

void TopBar::WireButtons() {
    // The confirmation is tested at click time, not at wiring time, so a button wired before the
    // install was confirmed starts working afterwards without being wired again. Until then its
    // click does nothing.
    const auto sendIfConfirmed = [](UICommands cmd) {
        return [cmd] {
            if (InstallConfirmed()) UIManager::CallUICmd(cmd);
        };
    };
    OnClick(coinBtn, sendIfConfirmed(UICommands::OpenCashOut_Coin));
    OnClick(dollarBtn, sendIfConfirmed(UICommands::OpenCashOut_Dollar));
    OnClick(fruitBtn, sendIfConfirmed(UICommands::OpenFruitPanel));
    // These three send their command without the check. The redeem button needs none because it is
    // hidden while the install is unconfirmed.
    OnClick(menuBtn, [] { UIManager::CallUICmd(UICommands::OpenMenu); });
    OnClick(redeemBtn, [] { UIManager::CallUICmd(UICommands::OpenCashOut_Coin); });
    OnClick(turntableBtn, [] { UIManager::CallUICmd(UICommands::OpenTurnTable_LuckyFree); });
}

void TopBar::RegisterCommands() {
    // Arguments come in the order type, new value, duration, old value. If one of them cannot be
    // read the whole command is dropped and the shown balance stays as it was.
    RegisterCMD(UICommands::RefreshHUDTopBar, [this](const ui::UIArgs& args) {
        economy::CurrencyType type{};
        float newValue = 0, duration = 0, oldValue = 0;
        if (!args.Read(0, type) || !args.Read(1, newValue) || !args.Read(2, duration) || !args.Read(3, oldValue)) return;
        SetCurrency(static_cast<int>(type), newValue, duration, oldValue);
    });
    RegisterCMD(UICommands::RefreshAllFruitNum, [this](const ui::UIArgs& args) { RefreshAllFruitNum(args); });
    RegisterCMD(UICommands::RefreshSpinNum, [this](const ui::UIArgs& args) { RefreshSpinNum(args); });
    // One pulse of the red point: up to double size and back to normal, 0.2 s each way. The
    // sequence is linked to the red point's own token, as that is the object it scales.
    RegisterCMD(UICommands::RefreshHUDTopBar_Anim, [this](const ui::UIArgs&) {
        if (!spinRedPoint) return;
        auto seq = gameObject()->GetEngine().Tweens().CreateSequence();
        seq.Append(engine::TweenScale(spinRedPoint, 2.0f, 0.2f));
        seq.Append(engine::TweenScale(spinRedPoint, 1.0f, 0.2f));
        seq.SetLink(spinRedPoint->Token());
    });
    RegisterCMD(UICommands::InteractableSpinBtn,
                [this](const ui::UIArgs& args) { SetInteractable(spinBtn, ArgBool(args, 0, true)); });
    RegisterCMD(UICommands::InteractableTurntableBtn,
                [this](const ui::UIArgs& args) { SetInteractable(turntableBtn, ArgBool(args, 0, true)); });
    RegisterCMD(UICommands::RefreshTurntableProgress, [this](const ui::UIArgs& args) {
        float x = 0;
        if (args.Read(0, x)) RefreshTurntableProgress(x);
    });
    RegisterCMD(UICommands::SetTruntableEntranceAvailable_LuckyFree, [this](const ui::UIArgs& args) {
        bool on = false;
        if (args.Read(0, on)) SetActive(turntableBtn, on);
    });
    // Wheel and arrow are switched together, which lets IdleAnimationPlaying look at the wheel
    // alone. A command without a readable flag changes neither.
    RegisterCMD(UICommands::SetTruntableAnim_LuckyFree, [this](const ui::UIArgs& args) {
        bool on = false;
        if (!args.Read(0, on)) return;
        if (on) {
            _turntableMainAnim.Play();
            _turntableArrowAnim.Play();
        } else {
            _turntableMainAnim.Pause();
            _turntableArrowAnim.Pause();
        }
    });
    RegisterCMD(UICommands::SetActiveTurntableRedpoint, [this](const ui::UIArgs& args) {
        bool on = false;
        if (args.Read(0, on)) SetActive(turntableRedPoint, on);
    });
    // Runs when the install result changes: the redeem button follows the new answer, and the
    // money icon is looked up again whichever way it went.
    RegisterCMD(UICommands::UpdateNoOrgincResult, [this](const ui::UIArgs&) {
        SetActive(redeemBtn, InstallConfirmed());
        if (moneyImage) moneyImage->SetSprite(RewardIcon(economy::RewardDatas::GetMoneyRewardIconName(false)));
    });
}

void TopBar::SetCurrency(int type, float newValue, float duration, float oldValue) {
    if (type == static_cast<int>(economy::CurrencyType::money)) {
        if (duration == 0) {
            SetText(dollarText, common::FormatDollars(newValue));
            return;
        }
        engine::TweenValue(gameObject(), oldValue, newValue, duration, [this](float v) {
            SetText(dollarText, common::FormatDollars(v));
        }).SetEase(engine::Ease::Linear);
    } else if (type == static_cast<int>(economy::CurrencyType::chip)) {
        const double to = std::trunc(static_cast<double>(newValue));
        if (duration == 0) {
            SetText(coinText, common::FormatN0(to));
            return;
        }
        const double from = std::trunc(static_cast<double>(oldValue));
        engine::TweenValue(gameObject(), static_cast<float>(from), static_cast<float>(to), duration, [this](float v) {
            SetText(coinText, common::FormatN0(std::trunc(static_cast<double>(v))));
        }).SetEase(engine::Ease::Linear);
    }
}

void TopBar::RefreshAllFruitNum(const ui::UIArgs& args) {
    const std::string text = ArgText(args, 0) + "/25";
    float delay = 0;
    // The delay is optional. An argument that is not held as a float leaves it at 0, and the text
    // is then shown at once.
    if (args.Is<float>(1)) args.Read(1, delay);
    if (delay <= 0) {
        SetText(fruitNumText, text);
        return;
    }
    // The text is captured by value, since the local string is gone by the time the delay has
    // passed.
    Invoke(delay, [this, text] { SetText(fruitNumText, text); });
}

// The red point needs a readable count above zero: 3 shows it, while 0 or an unreadable argument
// hides it. The number text is written either way.
void TopBar::RefreshSpinNum(const ui::UIArgs& args) {
    int count = 0;
    SetActive(spinRedPoint, ArgInt(args, 0, count) && count > 0);
    SetText(spinNumText, ArgText(args, 0));
}

void TopBar::RefreshTurntableProgress(float x) {
    if (turntableProgress) turntableProgress->SetFillAmount(x);
    economy::StatisticModul* stats = economy::StatisticModul::Instance;
    if (x >= 1 && stats && stats->LuckyFreeStatus == common::kLuckyFreeSpun) {
        UIManager::CallUICmd(UICommands::SetActiveTurntableRedpoint, {false});
        return;
    }
    SetActive(turntableRedPoint, x >= 1);
}

// Builds the two endless idle loops, each only if its image was bound. They run independently and
// have different lengths.
void TopBar::CreateTurntableBtnAnim() {
    auto& tweens = gameObject()->GetEngine().Tweens();
    if (turntableMain) {
        engine::GameObject* wheel = turntableMain->gameObject();
        _turntableMainAnim = tweens.CreateSequence();
        _turntableMainAnim.AppendInterval(3);
        // The two turns add up to -720 + 360 = -360 degrees, a whole turn, so each loop starts
        // from the angle the last one started from. With the pauses one round lasts 3 + 4 + 2 + 9
        // + 3 = 21 s. Changing one angle alone would make the wheel drift from loop to loop.
        _turntableMainAnim.Append(engine::TweenRotateBy(wheel, -720, 4).SetEase(engine::Ease::InOutBack));
        _turntableMainAnim.AppendInterval(2);
        _turntableMainAnim.Append(engine::TweenRotateBy(wheel, 360, 9).SetEase(engine::Ease::OutElastic));
        _turntableMainAnim.AppendInterval(3);
        _turntableMainAnim.SetLoops(-1);
        _turntableMainAnim.SetLink(wheel->Token());
    }
    if (turntableArrow) {
        engine::GameObject* arrow = turntableArrow->gameObject();
        _turntableArrowAnim = tweens.CreateSequence();
        _turntableArrowAnim.SetAutoKill(false);
        _turntableArrowAnim.AppendInterval(2);
        // A punch swings out and settles back at its starting rotation, so the arrow needs no
        // return step. One round is 2 s of rest and 1 s of swing.
        _turntableArrowAnim.Append(engine::TweenPunchRotation(arrow, {0, 0, 30}, 1, 10, 1));
        _turntableArrowAnim.SetLoops(-1);
        _turntableArrowAnim.SetLink(arrow->Token());
    }
}

bool TopBar::IdleAnimationPlaying() const { return _turntableMainAnim.IsPlaying(); }

}  // namespace panels
