#include "play/bubble.hpp"

#include <algorithm>
#include <cmath>

#include "board/app_const.hpp"
#include "common/number_format.hpp"
#include "common/random.hpp"
#include "economy/prop_time_logic.hpp"
#include "economy/rate_helper.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/components/collider_2d.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/game_object.hpp"
#include "play/board_geometry.hpp"
#include "play/board_outlets.hpp"
#include "play/bubble_colors.hpp"
#include "play/bubble_core.hpp"
#include "play/bubble_manager.hpp"
#include "play/effect_manager.hpp"

namespace play {

using BubblesCore::AppConst;
using BubblesCore::NodeType;

void Bubble::Awake() {
    m_sr = GetComponent<engine::SpriteRenderer>();
    if (!m_sr) m_sr = gameObject()->AddComponent<engine::SpriteRenderer>();
    m_collider = gameObject()->AddComponent<engine::CircleCollider2D>();
    m_collider->SetRadius(ColliderRadius);
}

void Bubble::Init(const BubblesCore::Node& n) {
    ID = n.ID;
    nodeType = n.TYPE();
    if (BubbleCore::Instance) m_sr->SetSprite(BubbleCore::Instance->GetBubbleSprite(nodeType));
    gameObject()->SetName(ID);
    gameObject()->SetLayer(RayLayer);
    gameObject()->SetTag("Ball");
    m_onBoard = true;
    if (BubbleManager::Instance) BubbleManager::Instance->Add(ID, this);
    gameObject()->SetLocalPosition(GetWordPos(n.X, n.Y, n.ColumnCount, false));
    m_fallShowY = FallShowY(n.X, n.Y);
    if (auto* propTime = economy::PropTimeLogic::Instance) propTime->UpdateDollarStatue(*this);
}

void Bubble::ChangeType(NodeType type) {
    nodeType = type;
    if (BubbleCore::Instance) m_sr->SetSprite(BubbleCore::Instance->GetBubbleSprite(type));
}

void Bubble::BreakRelationship() {
    if (!m_onBoard) return;
    m_onBoard = false;
    if (m_isDollerAttachment && economy::PropTimeLogic::Instance) economy::PropTimeLogic::Instance->AddDollar();
    if (m_collider) {
        // Off at once: the removal itself waits for the end of the frame.
        m_collider->SetEnabled(false);
        engine::Destroy(m_collider);
        m_collider = nullptr;
    }
    if (BubbleManager::Instance) BubbleManager::Instance->RemoveBubble(ID);
}

void Bubble::DestoryBubble() {
    DiscardDoller();
    m_sr->SetSprite(nullptr);
}

float Bubble::FallShowY(int x, int y) {
    // From the cell, not from the shared random generator, so replays draw
    // the same numbers. Down a column the rows step by the golden ratio (mod
    // 1), so stacked bubbles, whose texts would overlap, never rest close
    // together; along a row the texts are narrower than a cell, and a small
    // step keeps neighbours and diagonal neighbours at least a sixth of the
    // range apart.
    const double t = static_cast<double>(x) * 0.2 + static_cast<double>(y) * 0.6180339887;
    const float frac = static_cast<float>(t - std::floor(t));
    return AppConst::BallFallHideY + frac * AppConst::BallFallHideRange;
}

void Bubble::ExplEffect(float award) {
    const common::Vec3 pos = gameObject()->Position();
    const common::Color colour = BubbleColors::GetBubbleColor(nodeType);
    auto done = [this, award, pos] { ShowAwardText(award, pos); };
    if (EffectManager::Instance) {
        EffectManager::Instance->PlayEffect(EffectName::bomb, pos, done, colour);
    } else {
        done();
    }
}

void Bubble::Matched(Bubble* b) {
    BreakRelationship();
    if (b == this || !b) {
        MatchedT();
        return;
    }
    const float delay = (b->gameObject()->Position() - gameObject()->Position()).Length() *
                        AppConst::MatchEffectTimeInterval;
    if (BubbleManager::Instance)
        BubbleManager::Instance->m_processMatchedTime = std::max(BubbleManager::Instance->m_processMatchedTime, delay);
    Invoke(delay, [this] { MatchedT(); });
}

void Bubble::MatchedT() {
    ExplEffect(economy::RateHelper::MatchCoin);
    Outlets::PlaySound("clear");
    DestoryBubble();
}

void Bubble::Bomb(float) {
    BreakRelationship();
    if (BubbleManager::Instance)
        BubbleManager::Instance->m_processMatchedTime =
            std::max(BubbleManager::Instance->m_processMatchedTime, AppConst::DelayedTimeBomb);
    StartRoutine(BombNextFrame());
}

engine::Routine Bubble::BombNextFrame() {
    co_await engine::NextFrame();
    ExplEffect(economy::RateHelper::MatchCoin);
    DestoryBubble();
}

void Bubble::ColourActive() {
    BreakRelationship();
    ExplEffect(economy::RateHelper::MatchCoin);
    DestoryBubble();
}

void Bubble::Fall(float) {
    BreakRelationship();
    DiscardDoller();
    Invoke(common::Random::Range(0.0f, 0.4f), [this] {
        BeginFall = true;
        ResumeUpdate();
    });
}

void Bubble::Update() {
    // A bubble at rest has nothing to do each frame: the board holds a
    // hundred of them. It steps again once it starts to fall.
    if (!BeginFall) {
        PauseUpdate();
        return;
    }
    turnTime += engine::Time::DeltaTime();
    const int k = common::Random::Range(20, 25);
    // The drop runs in the parent's space (the board may scroll meanwhile)
    // through the same transforms as an unheld drop, so it reaches the hide
    // height on the same frame; only then is the bubble held at rest.
    if (!m_dropStarted) {
        m_dropStarted = true;
        m_dropStartY = gameObject()->Position().y;
    } else {
        gameObject()->SetLocalPosition(m_dropLocal);
    }
    common::Vec3 p = gameObject()->Position();
    const float y = p.y - turnTime * 10.0f / static_cast<float>(k);
    const float rest = std::min(m_fallShowY, m_dropStartY);
    if (y <= AppConst::BallFallHideY) {
        BeginFall = false;
        p.y = std::max(p.y, rest);
        gameObject()->SetPosition(p);  // pops where it was seen
        FallHide();
        return;
    }
    p.y = y;
    gameObject()->SetPosition(p);
    m_dropLocal = gameObject()->LocalPosition();
    if (y < rest) {
        p.y = rest;
        gameObject()->SetPosition(p);
    }
}

void Bubble::FallHide() {
    // The drop and the bottom border can both end a fall; only the first counts.
    if (m_hidden) return;
    m_hidden = true;
    BeginFall = false;
    if (BubbleManager::Instance) BubbleManager::Instance->FallSingleDone(ID);
    ExplEffect(economy::RateHelper::FallCoin);
    DestoryBubble();
}

void Bubble::ShowAwardText(float amount, common::Vec3 position) {
    auto* balances = economy::StatisticModul::Instance;
    if (m_isShowDollerReward) {
        if (balances) balances->AddCurrency(economy::CurrencyType::money, AppConst::RewardDollarCount, 0.2f);
        Outlets::ShowAward(position, AppConst::RewardDollarCount, true);
    } else {
        Outlets::ShowAward(position, amount, false);
    }
    if (balances) balances->AddCurrency(economy::CurrencyType::chip, amount, 0.2f);
    engine::Destroy(gameObject());
}

void Bubble::DollerAttachment() {
    m_isDollerAttachment = true;
    m_isShowDollerReward = true;
    if (auto* propTime = economy::PropTimeLogic::Instance) m_dollerShow = propTime->GetDollarShow(gameObject());
}

void Bubble::ClearDoller() {
    m_isShowDollerReward = false;
    DiscardDoller();
}

void Bubble::DiscardDoller() {
    if (!m_isDollerAttachment) return;
    if (auto* propTime = economy::PropTimeLogic::Instance) propTime->RemoveDollarShow(m_dollerShow);
    m_dollerShow = nullptr;
    m_isDollerAttachment = false;
}

}  // namespace play
