#include "panels/turntable_panel.hpp"

#include <cmath>

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/number_format.hpp"
#include "common/random.hpp"
#include "economy/game_manager.hpp"
#include "economy/health_center.hpp"
#include "economy/reward_datas.hpp"
#include "economy/rewards_reward.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/object_tweens.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "net/i_qz_util.hpp"
#include "net/inner_message_center.hpp"
#include "panels/fruit_panel.hpp"
#include "panels/panel_kit.hpp"
#include "panels/turntable_view.hpp"
#include "platform/ad_type.hpp"
#include "ui/res_load.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

using economy::RewardCategory;
using ui::UICommands;
using ui::UIManager;

namespace {
constexpr const char* kOwner = "TurntablePanel";
constexpr const char* kCloseIndexPref = "VexelCloseIndex";

// Can be null, so callers test the result before using it.
economy::GameManager* Game() { return economy::GameManager::Instance; }
}  // namespace

// --- slot view

void TurntableView::Awake() {
    rewardIcon = Bind<engine::Image>(gameObject(), "rewardIcon", "TurntableView");
    rewardText = Bind<engine::Text>(gameObject(), "rewardText", "TurntableView");
    glow = BindObject(gameObject(), "glow", "TurntableView");
}

// --- panel

void TurntablePanel::ReadFields(const engine::Fields& fields) {
    // Fields missing from the scene data leave the member's present value in place.
    if (fields.Has("panel1")) panel1 = fields.GetSprite("panel1");
    if (fields.Has("panel2")) panel2 = fields.GetSprite("panel2");
    minTime = fields.Float("minTime", minTime);
    velocity = fields.Int("velocity", velocity);
    AcceleateTime = fields.Float("AcceleateTime", AcceleateTime);
}

void TurntablePanel::InitElement(engine::GameObject* parent) {
    Mgr = parent ? parent->GetComponent<ui::SecondUIModul>() : nullptr;
    engine::GameObject* self = gameObject();
    m_root = BindObject(self, "root", kOwner);
    tableImage = Bind<engine::Image>(self, "root/panel", kOwner);
    // The wheel face doubles as the parent of the prize views, so turning this one object carries
    // all the prizes along.
    roolPointer = tableImage ? tableImage->gameObject() : nullptr;
    roolPointerFollow = BindObject(self, "root/back", kOwner);
    roolZhuanshi = BindObject(self, "root/zhuanshi", kOwner);
    pointer = BindObject(self, "root/pointer", kOwner);
    turnButton = Bind<engine::Button>(self, "root/turnBtn", kOwner);
    btnImg = Bind<engine::Image>(self, "root/turnBtn/btnimg", kOwner);
    clsoeButton = Bind<engine::Button>(self, "bgRoot/closeBtn", kOwner);
    _blackMask = Bind<engine::Image>(self, "blackMask", kOwner);
    _panelCg = Bind<engine::CanvasGroup>(self, "root/panel", kOwner);
    tipsText = Bind<engine::Text>(self, "root/tips", kOwner);
    self->SetActive(false);
    SetState(State::None);
    OnClick(turnButton, [this] { OnTurnClick(); });
    OnClick(clsoeButton, [this] { CloseUI(); });
    SetMaskControl(true);
    freeSprite = ui::ResLoad::GetTurntableSprite("free");
    getSprite = ui::ResLoad::GetTurntableSprite("get");
    claimedSprite = ui::ResLoad::GetTurntableSprite("claimed");
    claimSprite = ui::ResLoad::GetTurntableSprite("claim");

    RegisterCMD(UICommands::OpenTurnTable, [this](const ui::UIArgs& args) { OpenTurntable(args); });
    // Both the speed-up and the minimum spin time are measured from turnTime, so it starts again
    // at zero for each roll.
    RegisterCMD(UICommands::StartTurnTableRoll, [this](const ui::UIArgs&) {
        SetState(State::Prepared);
        turnTime = 0;
    });
    // The advert ended without a roll. The state is still None at this point, so only the buttons
    // locked by OnTurnClick have to be released.
    RegisterCMD(UICommands::StartTurnTableRoll_Interupt, [this](const ui::UIArgs&) {
        SetInteractable(turnButton, true);
        SetInteractable(clsoeButton, true);
    });
    RegisterCMD(UICommands::OpenTurnTable_LuckyFree, [this](const ui::UIArgs&) { OpenTurnTable_LuckyFree(); });
}

// Both buttons work only while idle, so a running wheel can be neither closed nor started a second
// time by a click.
void TurntablePanel::SetState(State state) {
    m_state = state;
    const bool idle = state == State::None;
    SetInteractable(turnButton, idle);
    SetInteractable(clsoeButton, idle);
}

void TurntablePanel::OpenTurntable(const ui::UIArgs& args) {
    if (!_statisticModul && args.Is<economy::StatisticModul*>(0)) args.Read(0, _statisticModul);
    if (!_statisticModul) _statisticModul = economy::StatisticModul::Instance;
    const bool firstFree = Game() && Game()->TurntableFirstFree;
    SetText(tipsText, GameText(firstFree ? ui::kTextFreeSpin : ui::kTextWatchToSpin));
    if (btnImg) btnImg->SetSprite(firstFree ? freeSprite : getSprite);
    if (tableImage && panel1) tableImage->SetSprite(panel1);
    isLuckyFreeTurn = false;
    OpenUI();
}

void TurntablePanel::OpenTurnTable_LuckyFree() {
    isLuckyFreeTurn = true;
    _statisticModul = economy::StatisticModul::Instance;
    if (!_statisticModul || _statisticModul->LuckyFreeMode != common::kLuckyFreeSwitchedOn) return;
    OpenUI();
    if (m_opened) Change2LuckyFreeUI();
}

void TurntablePanel::Change2LuckyFreeUI() {
    SetInteractable(turnButton, true);
    SetInteractable(clsoeButton, true);
    SetActive(clsoeButton, true);
    if (tableImage && panel2) tableImage->SetSprite(panel2);
    SetText(tipsText, GameText(ui::kTextLuckyFreeCondition, _statisticModul->GetLuckFreeCondition));
    if (_statisticModul->LuckyFreeStatus == common::kLuckyFreeSpun) {
        SetText(tipsText, GameText(ui::kTextLuckyFreeClaimed));
        SetInteractable(turnButton, false);
        if (btnImg) btnImg->SetSprite(claimedSprite);
    } else if (btnImg) {
        btnImg->SetSprite(claimSprite);
    }
}

void TurntablePanel::OpenUI() {
    ui::UIBaseElement::OpenUI();
    engine::GameObject* self = gameObject();
    if (m_root) {
        m_root->SetLocalScale(0.0f);
        engine::TweenScale(m_root, 1.0f, 0.11f);
    }
    if (_panelCg) _panelCg->SetAlpha(0);
    if (_blackMask) _blackMask->SetColor({0, 0, 0, 0});
    SetActive(clsoeButton, false);
    self->SetActive(true);
    m_opened = true;
    isAdClick = false;
    SetState(State::None);
    m_prizeLit = false;
    tmpAngle = 0;
    SetWheelAngle(0);
    if (pointer) pointer->SetLocalRotationZ(0);
    if (!ShowAllReward_new()) {
        // No prize table for this balance yet: nothing to spin for.
        common::LogWarning("TurntablePanel: the reward tables give no prize list; the wheel closes");
        CloseUI();
        return;
    }
    engine::Sequence seq = self->GetEngine().Tweens().CreateSequence();
    if (_panelCg) seq.Append(_panelCg->TweenFade(1, 0.15f));
    if (_blackMask) seq.Join(_blackMask->TweenColor(BackdropColor(), 0.3f));
    UIManager* mgr = UIManager::Instance();
    seq.AppendInterval(mgr ? mgr->close_ad_delay : 2.0f);
    seq.AppendCallback([this] { SetActive(clsoeButton, true); });
    seq.SetLink(self->Token());
    TrackEvent("turntable");
}

// Gives the wheel angle that brings slot k to the top, shifted by jitter. If SlotAngle were 60,
// slot 2 with jitter 5 gives b = -30 - 120 - 5 = -155 and an end angle of -1440 + 155 = -1285,
// which looks like 155. That slot's view sits at -150, so it stops 5 degrees off centre. The -1440
// supplies the extra full turns.
float TurntablePanel::EndAngleFor(int k, float jitter) {
    const float b = -SlotAngle * 0.5f - SlotAngle * static_cast<float>(k) - jitter;
    return -1440.0f - std::fmod(b, 360.0f);
}

// Draws the prize and lays out the wheel. Returns false, with no views left, unless the reward
// tables give exactly ShowTableCount entries for the current balance.
bool TurntablePanel::ShowAllReward_new() {
    ClearViews();
    const float money = _statisticModul ? _statisticModul->Dollar().CurrentCurrency() : 0.0f;
    const auto source = isLuckyFreeTurn ? economy::RewardGetterSource::luckyTurntable : economy::RewardGetterSource::turntable;
    std::vector<economy::Reward> show = economy::RewardDatas::GetRewardShowList(money, ShowTableCount, source);
    if (show.size() != static_cast<std::size_t>(ShowTableCount)) return false;
    // The first entry of the list is the prize. It must be saved before the reordering below moves
    // it.
    rewardData_new = show.front();
    common::LogInfo("中奖的：" + economy::CategoryName(rewardData_new.category) +
                    "中奖的值：" + common::FloatText(rewardData_new.amount));

    Draw draw{};
    // When set, the override supplies both slot and jitter in place of the random draw.
    if (DrawOverride) {
        draw = DrawOverride();
    } else {
        draw.slot = common::Random::Range(0, ShowTableCount - 1);
        // Keeps the stop inside the slot with a margin at its edges. For a SlotAngle of 60 the
        // spread is 55 and the jitter runs from -27 to 28, short of the borders at -30 and 30.
        const float spread = SlotAngle - 5;
        draw.jitter = common::Random::Range(0.0f, spread) - std::floor(spread * 0.5f);
    }
    prizeSlot = draw.slot;
    // Moves the prize from the front to its drawn slot, while the others keep their order: P A B C
    // with slot 2 becomes A B P C. Removing it first keeps the list at its size and makes the last
    // slot a valid place to insert.
    show.erase(show.begin());
    show.insert(show.begin() + prizeSlot, rewardData_new);
    endAngle = EndAngleFor(prizeSlot, draw.jitter);

    for (std::size_t i = 0; i < show.size(); ++i) {
        engine::GameObject* made = roolPointer ? ui::ResLoad::InstantiateUI(TurntableView::TEMPLATE, roolPointer) : nullptr;
        TurntableView* view = made ? made->GetComponent<TurntableView>() : nullptr;
        if (!view) continue;
        SetText(view->rewardText, show[i].ShowText());
        if (view->rewardIcon) view->rewardIcon->SetSprite(RewardIcon(show[i].IconName()));
        // The same slot formula as in EndAngleFor, without jitter. If one changes alone, the wheel
        // stops on a prize other than the one awarded.
        made->SetLocalRotationZ(-SlotAngle * 0.5f - SlotAngle * static_cast<float>(i));
        tableViews.push_back(view);
    }
    return true;
}

void TurntablePanel::OnTurnClick() {
    if (isLuckyFreeTurn) {
        TurnLuckyFree();
        return;
    }
    SetInteractable(turnButton, false);
    SetInteractable(clsoeButton, false);
    if (Game() && Game()->TurntableFirstFree) {
        UIManager::CallUICmd(UICommands::StartTurnTableRoll);
        return;
    }
    if (!isAdClick) {
        TrackEvent("turntable_ad_only");
        isAdClick = true;
    }
    TrackEvent("turntable_ad_click");
    net::IQzUtil* util = Game() ? Game()->util : nullptr;
    if (util && util->PlayRewardVideoAds(platform::ADType::turntable, Game()->videoBiding)) {
        // The outcome comes back through the game manager as StartTurnTableRoll
        // or StartTurnTableRoll_Interupt.
        TrackEvent("ad_watch");
        return;
    }
    UIManager::CallUICmd(UICommands::ShowNotice, {GameText(ui::kTextNoVideoReady)});
    SetInteractable(turnButton, true);
    SetInteractable(clsoeButton, true);
}

void TurntablePanel::TurnLuckyFree() {
    if (!_statisticModul) return;
    if (_statisticModul->LuckyFreeStatus == common::kLuckyFreeEarned) {
        UIManager::CallUICmd(UICommands::StartTurnTableRoll);
        _statisticModul->GetLuckyFree();
        return;
    }
    const int missing = _statisticModul->GetLuckFreeCondition - _statisticModul->DestoryBlockCount;
    UIManager::CallUICmd(UICommands::ShowNotice, {GameText(ui::kTextLuckyFreeBubblesLeft, missing)});
}

// Sets all three turning parts from one angle. roolZhuanshi is held 15 degrees ahead, and the free
// spin in Update preserves that gap by subtracting the same step from each part.
void TurntablePanel::SetWheelAngle(float z) {
    if (roolPointer) roolPointer->SetLocalRotationZ(z);
    if (roolPointerFollow) roolPointerFollow->SetLocalRotationZ(z);
    if (roolZhuanshi) roolZhuanshi->SetLocalRotationZ(z + 15);
}

void TurntablePanel::Update() {
    if (m_state == State::None || !roolPointer) return;
    const float dt = engine::Time::DeltaTime();
    turnTime += dt;
    if (m_state == State::End) {
        tmpAngle = tmpAngle + (endAngle - tmpAngle) * std::min(dt * 1.5f, 1.0f);
        SetWheelAngle(tmpAngle);
        if (!m_prizeLit && std::fabs(tmpAngle - endAngle) <= SlotAngle * 0.5f) LightPrizeSlot();
        if (std::fabs(tmpAngle - endAngle) <= 1.0f) HandleTurnTableEnd();
        return;
    }
    factor = std::min(turnTime / AcceleateTime, 1.0f);
    const float step = dt * factor * static_cast<float>(velocity);
    for (engine::GameObject* o : {roolPointer, roolPointerFollow, roolZhuanshi})
        if (o) o->SetLocalRotationZ(o->LocalRotationZ() - step);
    if (m_state == State::Prepared && turnTime > minTime) {
        SetState(State::End);
        float z = std::fmod(roolPointer->LocalRotationZ(), 360.0f);
        if (z < 0) z += 360.0f;
        tmpAngle = std::fmod(-(360.0f - z), 360.0f);
        SetWheelAngle(tmpAngle);
    }
}

void TurntablePanel::LightPrizeSlot() {
    m_prizeLit = true;
    if (prizeSlot < 0 || prizeSlot >= static_cast<int>(tableViews.size())) return;
    TurntableView* won = tableViews[static_cast<std::size_t>(prizeSlot)];
    SetActive(won->glow, true);
    if (!won->rewardIcon) return;
    engine::GameObject* icon = won->rewardIcon->gameObject();
    engine::Sequence pulse = gameObject()->GetEngine().Tweens().CreateSequence();
    pulse.Append(engine::TweenScale(icon, 1.2f, 0.25f).SetEase(engine::Ease::InOutSine));
    pulse.Append(engine::TweenScale(icon, 1.0f, 0.25f).SetEase(engine::Ease::InOutSine));
    pulse.SetLoops(-1);
    pulse.SetLink(icon->Token());
}

void TurntablePanel::HandleTurnTableEnd() {
    SetState(State::None);
    const economy::Reward prize = rewardData_new;
    const float changeTime = 0.2f;
    const int kind = static_cast<int>(prize.category);
    economy::StatisticModul* stats = _statisticModul;
    ui::UIAction credit;
    if (prize.category == RewardCategory::money) {
        TrackEvent("turntable_dollar");
        common::LogInfo("转盘中美元了");
        credit = [stats, amount = prize.amount, changeTime] {
            if (stats) stats->AddCurrency(economy::CurrencyType::money, amount, changeTime);
            if (Game()) Game()->CheckFresher();
        };
    } else if (prize.category == RewardCategory::ball) {
        TrackEvent("turntable_ball");
        common::LogInfo("转盘中球了，物品上报接口");
        credit = [amount = prize.amount] {
            using economy::HealthCenter;
            if (HealthCenter::Instance) HealthCenter::Instance->GetHealth(HealthCenter::BallsFromPrize(amount), true);
        };
    } else if (prize.category == RewardCategory::chip) {
        TrackEvent("turntable_coin");
        common::LogInfo("转盘中金币了");
        credit = [stats, amount = prize.amount, changeTime] {
            if (stats) stats->AddCurrency(economy::CurrencyType::chip, amount, changeTime);
        };
    } else if (kind >= static_cast<int>(RewardCategory::fruitReward)) {
        common::LogInfo("转盘中水果了，物品上报接口:" + std::to_string(kind));
        if (FruitPanel* album = FruitPanel::Find(Mgr)) album->RefreshFruitNum(prize.category, prize.amount);
    }
    UIManager::CallUICmd(UICommands::GetSlotFloatAward, {prize.category, common::FloatText(prize.amount), credit});

    common::LogInfo("rewardData_new.step:" + std::to_string(prize.step));
    const bool firstFree = Game() && Game()->TurntableFirstFree;
    const economy::RewardsReward report(kind, common::FloatText(prize.amount), static_cast<int>(prize.level), prize.step);
    common::Json list = common::Json::array();
    list.push_back(report.ToDictionary());
    const int origin = static_cast<int>(isLuckyFreeTurn ? economy::RewardGetterSource::luckyTurntable
                                                        : economy::RewardGetterSource::turntable);
    if (net::InnerMessageCenter* center = Game() ? Game()->innerMessageCenter : nullptr)
        center->UploadPublicRewardInfo(origin, list, 0, firstFree ? 1 : 0);
    else
        common::LogWarning("TurntablePanel: no message centre; the prize is not reported");

    if (isLuckyFreeTurn) UIManager::CallUICmd(UICommands::SetActiveTurntableRedpoint, {false});
    else if (Game()) Game()->TurntableFirstFree = false;
    if (prize.step != 0) economy::RewardDatas::ReleaseFixedReward(economy::RewardGetterSource::turntable);
    CloseUI();
}

// The list is emptied along with the objects, because its pointers are no longer valid once the
// views are destroyed.
void TurntablePanel::ClearViews() {
    for (TurntableView* view : tableViews) engine::Destroy(view->gameObject());
    tableViews.clear();
}

// Also runs when OpenUI finds no prize list, so that case counts as a closing too.
void TurntablePanel::CloseUI() {
    ui::UIBaseElement::CloseUI();
    const int evaluated = engine::Preferences::GetInt("VexelEvaluate", 0);
    // The counter starts at 1, so the value read is the number of the present closing. On the 5th
    // and 10th the rating prompt is requested, provided the stored evaluation mark is still 0.
    const int closes = engine::Preferences::GetInt(kCloseIndexPref, 1);
    if ((closes == 5 || closes == 10) && evaluated == 0) UIManager::CallUICmd(UICommands::ShowEvaluate);
    engine::Preferences::SetInt(kCloseIndexPref, closes + 1);
    engine::Preferences::Save();
    gameObject()->SetActive(false);
    m_opened = false;
    ClearViews();
    // Sent last, when the panel is already hidden, marked closed and cleared of its views, so
    // whoever reacts to it finds a finished state.
    UIManager::CallUICmd(UICommands::CloseTurntablePanel);
}

}  // namespace panels
