#include "panels/float_award.hpp"

#include <cmath>

#include "common/log.hpp"
#include "common/number_format.hpp"
#include "economy/reward_category.hpp"
#include "economy/reward_datas.hpp"
#include "engine/engine.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/object_tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "panels/panel_kit.hpp"
#include "panels/top_bar.hpp"
#include "play/slots_award_effect_particle.hpp"
#include "ui/res_load.hpp"
#include "ui/ui_base_element.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

using economy::RewardCategory;
using ui::UICommands;

namespace {
constexpr const char* kOwner = "FloatAward";

// std::stof throws on text that does not start with a number and on values out of range; both give
// 0 here. Trailing characters are ignored, so "3.5x" gives 3.5.
float ParseFloat(const std::string& text) {
    try {
        return std::stof(text);
    } catch (const std::exception&) {
        return 0;
    }
}
}  // namespace

void FloatAward::ReadFields(const engine::Fields& fields) { interval1 = fields.Float("interval1", interval1); }

void FloatAward::InitElement(engine::GameObject* parent) {
    Mgr = parent ? parent->GetComponent<ui::HUDUIModul>() : nullptr;
    engine::GameObject* self = gameObject();
    coinFloat = BindObject(self, "root/coinFloat", kOwner);
    dollarFloat = BindObject(self, "root/dollarFloat", kOwner);
    slotFloat = BindObject(self, "root/slotFloat", kOwner);
    coinIconImg = Bind<engine::Image>(self, "root/coinFloat/coinIconImg", kOwner);
    dollarIconImg = Bind<engine::Image>(self, "root/dollarFloat/dollarIconImg", kOwner);
    slotIconImg = Bind<engine::Image>(self, "root/slotFloat/slotIconImg", kOwner);
    coinText = Bind<engine::Text>(self, "root/coinFloat/coinText", kOwner);
    dollarText = Bind<engine::Text>(self, "root/dollarFloat/dollarText", kOwner);
    slotText = Bind<engine::Text>(self, "root/slotFloat/slotText", kOwner);
    coinFloatOrgPos = BindObject(self, "root/coinFloatOrgPos", kOwner);
    dollarFloatOrgPos = BindObject(self, "root/dollarFloatOrgPos", kOwner);
    slotFloatOrgPos = BindObject(self, "root/slotFloatOrgPos", kOwner);
    // The template is looked up before Instantiate, so without the prefab awardEffect stays null
    // and GetSlotAward plays no particles.
    if (engine::GameObject* effect = ui::ResLoad::GetTemplate(EFFECT_PATH) ? engine::Instantiate(EFFECT_PATH, self) : nullptr)
        awardEffect = effect->GetComponent<play::SlotsAwardEffectParticle>();
    SetActive(coinFloat, false);
    SetActive(dollarFloat, false);
    SetActive(slotFloat, false);

    RegisterCMD(UICommands::GetFloatAward, [this](const ui::UIArgs& args) {
        float coins = 0, dollars = 0;
        if (!args.Read(0, coins) || !args.Read(1, dollars)) return;
        ui::UIAction action;
        // The action is optional: the type is tested before the read, and an absent one leaves an
        // empty action, which the end of the sequence tests before calling.
        if (args.Is<ui::UIAction>(2)) args.Read(2, action);
        GetAward(coins, dollars, std::move(action));
    });
    RegisterCMD(UICommands::GetSlotFloatAward, [this](const ui::UIArgs& args) {
        RewardCategory kind{};
        if (!args.Read(0, kind)) return;
        ui::UIAction action;
        if (args.Is<ui::UIAction>(2)) args.Read(2, action);
        const bool skip = args.Length() > 3 && ArgBool(args, 3, false);
        GetSlotAward(static_cast<int>(kind), ArgText(args, 1), std::move(action), skip);
    });
}

// Must run before a sequence is built, because the sequences take the label's present height as
// their base. Old tweens are killed first, or they would go on moving the label after it is put
// back. The scale is reset because Rise shrinks a label to 0.1 on its way to a counter.
void FloatAward::Home(engine::GameObject* label, engine::GameObject* anchor) {
    if (!label) return;
    engine::KillTweens(label);
    if (anchor) label->SetLocalPosition(anchor->LocalPosition());
    label->SetLocalScale(1.0f);
}

void FloatAward::Paint(engine::Text* text, common::Color top, common::Color bottom) {
    if (!text) return;
    if (auto* gradient = text->GetComponent<engine::TextGradient>()) gradient->SetColors(top, bottom);
}

engine::GameObject* FloatAward::ParticleTarget(int kind) const {
    if (kind == static_cast<int>(RewardCategory::ball)) {
        // The count's own text: the ball view's root sits at the middle of the
        // screen, where blue particles read as board bubbles.
        ui::UIManager* mgr = ui::UIManager::Instance();
        engine::GameObject* view = mgr && mgr->healthUI ? mgr->healthUI->gameObject() : nullptr;
        engine::GameObject* count = view ? view->Find(BALL_COUNT_PATH) : nullptr;
        return count ? count : view;
    }
    TopBar* bar = Mgr && Mgr->topBar ? Mgr->topBar->GetComponent<TopBar>() : nullptr;
    if (!bar) return nullptr;
    engine::Image* icon = kind > static_cast<int>(RewardCategory::fruitReward) ? bar->fruitImage
                          : kind == static_cast<int>(RewardCategory::money)    ? bar->moneyImage
                                                                                : bar->chipImage;
    return icon ? icon->gameObject() : nullptr;
}

void FloatAward::GetSlotAward(int kind, const std::string& amount, ui::UIAction action, bool skip) {
    std::string text = amount;
    Home(slotFloat, slotFloatOrgPos);
    if (skip || !slotFloat) return;

    ui::UIManager* mgr = ui::UIManager::Instance();
    const common::Color white = common::Color::White();
    std::string icon = "chip_icon";
    common::Color top = mgr ? mgr->coinAwardEffectTopColor : white;
    common::Color bottom = mgr ? mgr->coinAwardEffectBottomColor : white;
    std::optional<common::Color> color;
    if (kind > static_cast<int>(RewardCategory::fruitReward)) {
        icon = economy::RewardDatas::GetFruitRewardIconName(static_cast<RewardCategory>(kind));
        color = white;
        if (mgr) top = mgr->perfectTopColor, bottom = mgr->perfectBottomColor;
    } else if (kind == static_cast<int>(RewardCategory::money)) {
        text = common::FormatDollars(ParseFloat(amount));
        icon = economy::RewardDatas::GetMoneyRewardIconName(false);
        if (mgr) color = mgr->DollarColor, top = mgr->dollarAwardEffectTopColor, bottom = mgr->dollarAwardEffectBottomColor;
    } else if (kind == static_cast<int>(RewardCategory::chip)) {
        // Grouped as the top bar and the wheel's slot show the same coins.
        text = common::FormatN0(ParseFloat(amount));
        if (mgr) color = mgr->CoinColor;
    } else if (kind == static_cast<int>(RewardCategory::ball)) {
        icon = "ball_icon";
        color = white;
        if (mgr) top = mgr->perfectTopColor, bottom = mgr->perfectBottomColor;
    }
    if (slotIconImg) slotIconImg->SetSprite(RewardIcon(icon));
    slotFloat->SetActive(true);
    if (slotText && color) slotText->SetColor(*color);
    SetText(slotText, "+" + text);
    Paint(slotText, top, bottom);
    if (awardEffect) awardEffect->PlayWithTarget(ParticleTarget(kind), kind);

    const float homeY = slotFloat->LocalPosition().y;
    engine::Sequence seq = gameObject()->GetEngine().Tweens().CreateSequence();
    seq.Append(engine::TweenLocalMoveY(slotFloat, homeY + 20, 0.5f).SetEase(engine::Ease::InBack));
    seq.AppendInterval(interval1);
    seq.AppendCallback([this, action = std::move(action)] {
        SetActive(slotFloat, false);
        if (action) action();
    });
    seq.SetTarget(slotFloat);
    seq.SetLink(slotFloat->Token());
}

engine::Sequence FloatAward::Rise(engine::GameObject* label, engine::GameObject* target) {
    const float homeY = label->LocalPosition().y;
    engine::Sequence seq = gameObject()->GetEngine().Tweens().CreateSequence();
    seq.Append(engine::TweenLocalMoveY(label, homeY + 50, 0.1f));
    seq.Append(engine::TweenLocalMoveY(label, homeY, 0.2f));
    seq.AppendInterval(interval1);
    if (target) {
        // The target's position is read now, while the sequence is being built, so a counter that
        // moves later is not followed.
        seq.Append(engine::TweenMove(label, target->Position(), 0.3f));
        seq.Join(engine::TweenScale(label, 0.1f, 0.3f));
    }
    seq.AppendCallback([label] { label->SetActive(false); });
    return seq;
}

void FloatAward::GetAward(float coins, float dollars, ui::UIAction action) {
    common::LogInfo("Get float awards, coin is " + common::FloatText(coins) + ", dollar is " + common::FloatText(dollars));
    TopBar* bar = Mgr && Mgr->topBar ? Mgr->topBar->GetComponent<TopBar>() : nullptr;
    engine::Sequence all = gameObject()->GetEngine().Tweens().CreateSequence();
    if (coins != 0 && coinFloat) {
        Home(coinFloat, coinFloatOrgPos);
        coinFloat->SetActive(true);
        // Coins are whole in play; a fractional award is shown rounded.
        SetText(coinText, "+ " + common::FormatN0(coins));
        all.Insert(0, Rise(coinFloat, bar && bar->coinText ? bar->coinText->gameObject() : nullptr));
    }
    if (dollars != 0 && dollarFloat) {
        Home(dollarFloat, dollarFloatOrgPos);
        dollarFloat->SetActive(true);
        SetText(dollarText, "+ " + common::FormatDollars(dollars));
        all.Insert(0, Rise(dollarFloat, bar && bar->dollarText ? bar->dollarText->gameObject() : nullptr));
    }
    all.AppendCallback([action = std::move(action)] {
        if (action) action();
    });
    all.SetLink(gameObject()->Token());
}

}  // namespace panels
