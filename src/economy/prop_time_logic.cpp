#include "economy/prop_time_logic.hpp"

#include <algorithm>

#include "board/app_const.hpp"
#include "common/log.hpp"
#include "common/number_format.hpp"
#include "common/random.hpp"
#include "economy/prop_time_progress.hpp"
#include "economy/rate_helper.hpp"
#include "economy/reward_datas.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/resources/resources.hpp"
#include "play/bubble.hpp"
#include "play/bubble_manager.hpp"
#include "play/input_data.hpp"
#include "ui/ui_manager.hpp"

namespace economy {
namespace {

constexpr const char* kMoneyIconPath = "Prefabs/UI/HUD/money_Prop";
constexpr int kPropTimeSeconds = common::kPropTimeSeconds;
constexpr int kTriggerIntegral = common::kPropTimeStartPoints;

// In dollars. Without a StatisticModul the balance counts as 0, which selects the 100% band of the
// probability table.
double MoneyBalance() {
    return StatisticModul::Instance ? FromMicros(StatisticModul::Instance->Dollar().CurrentMicros()) : 0.0;
}

}  // namespace

PropTimeLogic::PropTimeLogic()
    : m_rewardIntegralTable(ParseConfigTable(common::kPropTimePointsTable)),
      m_dollarProbabilityTable(ParseConfigTable(common::kDollarChanceTable)) {
    Instance = this;
}

PropTimeLogic::~PropTimeLogic() {
    // Clears the pointer only if it is still this object, so a newer instance keeps its
    // registration.
    if (Instance == this) Instance = nullptr;
}

void PropTimeLogic::Start() {
    m_moneyIcon = engine::Resources::LoadTemplate(kMoneyIconPath);
    if (!m_moneyIcon) common::LogWarning(std::string("no dollar icon at ") + kMoneyIconPath);
    if (engine::Preferences::HasKey(m_key)) {
        m_integral = engine::Preferences::GetInt(m_key, 0);
        // The bar is optional here and in AddIntegral: the score is kept whether or not one is
        // registered.
        if (PropTimeProgress::Instance) PropTimeProgress::Instance->Add(m_integral);
    }
}

bool PropTimeLogic::AddIntegral(int f, int m, float& doller) {
    Micros exact = 0;
    const bool inPropTime = AddIntegral(f, m, exact);
    doller = static_cast<float>(FromMicros(exact));
    return inPropTime;
}

bool PropTimeLogic::AddIntegral(int f, int m, Micros& doller) {
    doller = 0;
    if (m_isStartPropTime) {
        m_score += f + m;
        m_coinCount += static_cast<double>(RateHelper::MatchCoin) * f + static_cast<double>(RateHelper::FallCoin) * m;
        doller = m_rewardDoller;
        m_rewardDollerSum += m_rewardDoller;
        m_rewardDoller = 0;
        play::InputData::Instance().PushProp(BubblesCore::NodeType::BOMB, true);
        return true;
    }
    m_integral = common::PropTimePointsAfter(m_integral, f + m);
    engine::Preferences::SetInt(m_key, m_integral);
    engine::Preferences::Save();
    if (m_integral < kTriggerIntegral) {
        if (PropTimeProgress::Instance) PropTimeProgress::Instance->Add(m_integral);
        // Dollar bubbles that broke just before the bar ran out belong to the
        // shot settling now; they go up with it rather than being dropped.
        if (m_rewardDoller > 0) {
            doller = m_rewardDoller;
            m_rewardDoller = 0;
            return true;
        }
        return false;
    }
    play::InputData::Instance().PushProp(BubblesCore::NodeType::BOMB, true);
    if (PropTimeProgress::Instance) {
        PropTimeProgress::Instance->Add(kTriggerIntegral);
        PropTimeProgress::Instance->EnterShowTime(static_cast<float>(kPropTimeSeconds));
    }
    ShowTime();
    return true;
}

// The draw is 0 to 99, so a chance of 70 wins on 70 of 100 values, 0 never wins and 100 always
// does.
bool PropTimeLogic::GivesDollar() const { return common::Random::Range(0, 100) < m_dollarProbability; }

void PropTimeLogic::ShowTime() {
    m_isStartPropTime = true;
    m_integral = 0;
    m_rewardDoller = 0;
    // Read once per phase: a balance of 50 gives 70%, and dollars earned during the phase do not
    // change it until the next start.
    m_dollarProbability = GetConfigValue(MoneyBalance(), m_dollarProbabilityTable);
    common::LogInfo("prop time starts; dollar chance " + std::to_string(m_dollarProbability) + "%");
    if (auto* bubbles = play::BubbleManager::Instance) {
        for (const auto& [id, bubble] : bubbles->m_activeBubbles) {
            if (!bubble || bubble->isPop()) continue;
            if (GivesDollar()) {
                bubble->DollerAttachment();
                // Ids are kept instead of pointers because a bubble may be gone by the time
                // EndShowTime looks it up.
                m_dollerBubbles.push_back(id);
            }
        }
    }
    engine::Preferences::SetInt(m_key, m_integral);
}

void PropTimeLogic::UpdateDollarStatue(play::Bubble& b) {
    if (!m_isStartPropTime || b.isPop()) return;
    if (GivesDollar()) {
        b.DollerAttachment();
        m_dollerBubbles.push_back(b.ID);
    }
}

// Only accumulates; several dollar bubbles broken by one shot are paid as a single sum when
// AddIntegral next runs.
void PropTimeLogic::AddDollar() { m_rewardDoller += ToMicros(BubblesCore::AppConst::RewardDollarCount); }

void PropTimeLogic::EndShowTime() {
    // Makes a repeated call harmless: without it the panel would open again with zeroed totals.
    if (!m_isStartPropTime) return;
    // The texts are built first because the totals they show are reset just below.
    ui::UIManager::CallUICmd(ui::UICommands::ShowFeverPanel,
                             ui::UIArgs{std::to_string(m_score), common::FloatText(static_cast<float>(m_coinCount)),
                                        common::FloatText(static_cast<float>(FromMicros(m_rewardDollerSum)))});
    m_isStartPropTime = false;
    m_integral = 0;
    m_score = 0;
    m_coinCount = 0;
    // m_rewardDoller stays: what broke since the last settled shot is still
    // to be uploaded with the shot that settles next.
    m_rewardDollerSum = 0;
    m_dollarProbability = 0;
    if (auto* bubbles = play::BubbleManager::Instance) {
        for (const std::string& id : m_dollerBubbles)
            if (play::Bubble* b = bubbles->FindBubble(id)) b->ClearDoller();
    }
    m_dollerBubbles.clear();
}

engine::GameObject* PropTimeLogic::GetDollarShow(engine::GameObject* parent) {
    engine::GameObject* icon = nullptr;
    if (!m_dollarShow.empty()) {
        // A pooled icon already went through the setup in the other branch, so only its parent,
        // placement and visibility are set again.
        icon = m_dollarShow.front();
        m_dollarShow.pop_front();
    } else {
        if (!m_moneyIcon || !parent) return nullptr;
        icon = parent->GetEngine().Instantiate(m_moneyIcon, parent);
        if (!icon) return nullptr;
        if (auto sprite = RewardDatas::GetRewardIcon(RewardDatas::GetMoneyRewardIconName(true)))
            if (auto* sr = icon->GetComponent<engine::SpriteRenderer>()) sr->SetSprite(sprite);
    }
    // The parent goes first, since the position and scale that follow are relative to it.
    icon->SetParent(parent);
    icon->SetLocalPosition({0, 0, -0.5f});
    icon->SetActive(true);
    icon->SetLocalScale(1.0f);
    return icon;
}

void PropTimeLogic::RemoveDollarShow(engine::GameObject* icon) {
    if (!icon) return;
    icon->SetParent(nullptr);
    icon->SetActive(false);
    // Nothing checks whether the icon is already queued, so a caller must return it once per take;
    // otherwise two bubbles would be handed the same object.
    m_dollarShow.push_back(icon);
}

}  // namespace economy
