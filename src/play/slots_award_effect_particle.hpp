// SlotsAwardEffectParticle: a burst of reward particles (coins, dollars,
// balls, fruits) that flies into its counter: halfway through their lives the
// particles stop and home in on the target, arriving at size 0.2 as they die.
#pragma once

#include <vector>

#include "engine/resources/sprite.hpp"
#include "engine/scene/component.hpp"

namespace play {

class ParticleView;

class SlotsAwardEffectParticle : public engine::Component {
public:
    engine::SpritePtr coinMat, dollarMat, ballMat, dollarMat_IOS;
    std::vector<engine::SpritePtr> fruitMats;
    engine::GameObject* StartTrans = nullptr;
    engine::GameObject* _endtrans = nullptr;
    float _timeFactor = 0.0f;

    // category: the reward's number (money 1, chip 2, ball 1001, fruits 2001..2025).
    void PlayWithTarget(engine::GameObject* target, int slotsRewardType);
    // The particle sprite a category uses (null: keep the current one).
    engine::SpritePtr MaterialFor(int category) const;

    void ReadFields(const engine::Fields& f) override;
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    ParticleView* m_view = nullptr;
    bool m_playing = false;
};

}  // namespace play
