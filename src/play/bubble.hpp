// Bubble: the view of one node on the board. It lives from the model's create
// event until its award has been shown: popped (matched, bombed, consumed as
// a colour-changer) or dropped out of sight. Every way out first breaks it
// away from the board (collider off, unregistered from the board view), so
// the aim ray and the model's events no longer find it.
#pragma once

#include <string>

#include "board/app_const.hpp"
#include "board/node.hpp"
#include "board/node_type.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class CircleCollider2D;
}

namespace play {

class Bubble : public engine::Component {
public:
    static constexpr int RayLayer = 11;
    static constexpr float ColliderRadius = 0.59f;

    std::string ID;
    BubblesCore::NodeType nodeType = BubblesCore::NodeType::NoramlStart;
    bool BeginFall = false;
    float turnTime = 0.0f;
    bool m_isDollerAttachment = false;
    engine::GameObject* m_dollerShow = nullptr;
    bool m_isShowDollerReward = false;

    void Init(const BubblesCore::Node& n);
    void ChangeType(BubblesCore::NodeType type);
    // Pops after a delay that grows with the distance from b (at once for b itself).
    void Matched(Bubble* b);
    void Bomb(float t);
    void Fall(float t);
    void ColourActive();
    void FallHide();

    void DollerAttachment();
    void ClearDoller();
    void DiscardDoller();
    bool IsRewardDoller() const { return m_isShowDollerReward; }
    bool isPop() const { return BubblesCore::IsProp(nodeType); }
    // Still on the board (not yet broken away).
    bool OnBoard() const { return m_onBoard; }

    void Awake() override;
    void Update() override;

private:
    void BreakRelationship();
    void DestoryBubble();
    void MatchedT();
    void ExplEffect(float award);
    void ShowAwardText(float amount, common::Vec3 position);
    static float FallShowY(int x, int y);
    engine::Routine BombNextFrame();

    engine::SpriteRenderer* m_sr = nullptr;
    engine::CircleCollider2D* m_collider = nullptr;
    bool m_onBoard = false;
    bool m_hidden = false;
    // A drop is seen to end at m_fallShowY, somewhere in the hide range above
    // the hide height, so the awards of a large drop fan out over the deck
    // instead of stacking on one line. The bubble rests there while its drop
    // runs on, unseen, to the hide height: the board view, the pops and the
    // shared random generator see the drop exactly as without the spread.
    float m_fallShowY = BubblesCore::AppConst::BallFallHideY;
    bool m_dropStarted = false;
    float m_dropStartY = 0.0f;
    common::Vec3 m_dropLocal;  // where the unseen drop is, in the parent's space
};

}  // namespace play
