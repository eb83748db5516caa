// The shooter: InputView shows the shot queue (current bubble at `up`, the
// next one smaller at `right`, the prop served at `propUp` and the one after
// it at `prop`) and plays the swap and creation animations. Shots start at
// `up` (GetSendPos); touching within the swap circle around the view itself
// (CenterPos) swaps the bubbles.
#pragma once

#include "board/node_type.hpp"
#include "common/vector.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/component.hpp"
#include "play/input_data.hpp"

namespace play {

class SendBubble;

// The swap: "bubble1" runs from the current slot to the next, "bubble2" the
// other way.
class BubbleSendChange : public engine::Component {
public:
    void Play(BubblesCore::NodeType type1, BubblesCore::NodeType type2, common::Vec3 upPos, common::Vec3 rightPos);
    void Awake() override;

private:
    engine::SpriteRenderer* m_b1 = nullptr;
    engine::SpriteRenderer* m_b2 = nullptr;
};

// The new current bubble rolling in from the next slot.
class BubbleSendCreate : public engine::Component {
public:
    void Play(BubblesCore::NodeType type, common::Vec3 from, common::Vec3 to);
    void Awake() override;

private:
    engine::SpriteRenderer* m_sr = nullptr;
};

class InputView : public engine::Component, public ShotQueueView {
public:
    static inline InputView* Instance = nullptr;

    SendBubble* up = nullptr;
    SendBubble* right = nullptr;
    SendBubble* left = nullptr;
    SendBubble* propUp = nullptr;
    SendBubble* prop = nullptr;
    BubbleSendChange* m_change = nullptr;
    BubbleSendCreate* m_create = nullptr;
    engine::GameObject* m_root = nullptr;
    // Where the shooter sits (the ball-energy indicator's centre).
    common::Vec3 m_rootPosition{0.0f, -6.4f, 0.0f};

    void UpdateView() override;
    void Create() override;
    void Change() override;
    void Send() override;
    common::Vec2 GetSendPos() const;
    common::Vec2 CenterPos() const;

    void ReadFields(const engine::Fields& f) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    ~InputView() override;

private:
    void SetTypes();
};

}  // namespace play
