/*
 * Launches a burst of reward particles and steers them to a target object. PlayWithTarget picks
 * the sprite, places the emitter and starts the view. LateUpdate then edits the particles once a
 * delay has passed, after the view's own Update has moved them for the frame.
 */
#include "play/slots_award_effect_particle.hpp"

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/engine.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/fields.hpp"
#include "play/particle_view.hpp"

namespace play {

void SlotsAwardEffectParticle::ReadFields(const engine::Fields& f) {
    if (f.Has("coinMat")) coinMat = f.GetSprite("coinMat");
    if (f.Has("dollarMat")) dollarMat = f.GetSprite("dollarMat");
    if (f.Has("ballMat")) ballMat = f.GetSprite("ballMat");
    if (f.Has("dollarMat_IOS")) dollarMat_IOS = f.GetSprite("dollarMat_IOS");
    for (const std::string& path : f.Strings("fruitMats")) fruitMats.push_back(engine::Resources::LoadSprite(path));
}

void SlotsAwardEffectParticle::Awake() {
    m_view = GetComponent<ParticleView>();
    if (!m_view) m_view = gameObject()->AddComponent<ParticleView>();
}

void SlotsAwardEffectParticle::Start() {
    if (!StartTrans) StartTrans = gameObject()->GetEngine().Find("slot_2d_parParent");
}

engine::SpritePtr SlotsAwardEffectParticle::MaterialFor(int category) const {
    if (category == 1) return dollarMat;  // no iOS build here: the plain dollar always
    if (category == 2) return coinMat;
    if (category == 1001) return ballMat;
    if (category > 2000) {
        // 2001 gives index 0 and 2025 gives 24. 4000 gives -1, which the range check turns away; a
        // category without a sprite ends in null.
        const int i = category % 2000 - 1;
        if (i >= 0 && i < static_cast<int>(fruitMats.size())) return fruitMats[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

void SlotsAwardEffectParticle::PlayWithTarget(engine::GameObject* target, int slotsRewardType) {
    if (engine::SpritePtr s = MaterialFor(slotsRewardType)) m_view->SetSprite(std::move(s));
    _endtrans = target;
    _timeFactor = 0.0f;
    // The position is set under the start object, before the change of parent. Scale and angles
    // are set last, so they are relative to the final parent.
    if (StartTrans) {
        gameObject()->SetParent(StartTrans, false);
        gameObject()->SetLocalPosition({0, 0, 0});
    }
    if (target) gameObject()->SetParent(target, true);
    gameObject()->SetLocalScale(2.0f);
    gameObject()->SetLocalEulerAngles({0, 0, 0});
    m_view->Play();
    m_playing = true;
}

void SlotsAwardEffectParticle::LateUpdate() {
    if (!m_playing || !_endtrans) return;
    engine::ParticleSystem& ps = m_view->System();
    if (!ps.IsAlive()) {
        m_playing = false;
        return;
    }
    const float dt = engine::Time::DeltaTime();
    _timeFactor += dt;
    // Homing waits for half the shortest lifetime: with lifetimes from 0.8 to 1.2 it begins after
    // 0.4 seconds.
    if (_timeFactor < ps.Settings().startLifetime.min * 0.5f) return;
    const common::Vec3 target = _endtrans->Position();
    std::vector<engine::Particle> parts;
    ps.GetParticles(parts);
    for (engine::Particle& p : parts) {
        // Each frame closes dt/life of the remaining gap: with 0.1 seconds left and dt 0.02 that
        // is a fifth, next frame a quarter. The lower bound dt keeps the share at 1 or less, so no
        // particle overshoots.
        const float life = std::max(p.remainingLifetime, dt);
        p.velocity = {};
        p.position += (target - p.position) * (dt / life);
        p.startSize -= (p.startSize - 0.2f) * (dt / life);
    }
    ps.SetParticles(parts);
}

}  // namespace play
