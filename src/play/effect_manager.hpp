// Pooled board effects: the pop of a bubble ("bomb") and the fireworks after
// a winning shot. Each effect is a child of the template "Effects/EffectAll"
// named after it; copies are made on demand and returned to a per-name pool
// when they end, so pools grow to the most shown at once and never shrink.
#pragma once

#include <any>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "common/color.hpp"
#include "common/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/template.hpp"

namespace play {

enum class EffectName : int { EffectStart = 0, bomb = 1, fireworks = 2, EffectEnd = 3 };

const char* EffectNameText(EffectName n);

class ParticleView;

// The base of the effects: shows for `duration` seconds, then pauses, goes
// back to its pool and runs its callback.
class EffectEvent : public engine::Component {
public:
    float duration = 0.2f;

    // Starts the effect at pos; arg is what the effect needs (a colour for a pop).
    virtual void Play(EffectName n, common::Vec3 pos, std::function<void()> callback, const std::any& arg);
    // Ends it: pause, back to the pool, callback, hide.
    virtual void Pause();

    void ReadFields(const engine::Fields& f) override;
    void Awake() override;

protected:
    std::vector<ParticleView*> m_particles;
    std::function<void()> _playEnd;
    EffectName _type = EffectName::EffectStart;
};

// The pop: three particle systems recoloured from pale to the bubble's colour.
class BombEffect : public EffectEvent {
public:
    void Play(EffectName n, common::Vec3 pos, std::function<void()> callback, const std::any& arg) override;
    // The pop's colour keys for a bubble colour: pale at the start, the colour at the end.
    static std::pair<common::Color, common::Color> GradientEnds(common::Color c);
    // Sets the colour over lifetime of every system, keeping the first one's fade.
    void ChangeColorGradient(common::Color colour);
};

// The same recolouring, for particle effects that are not pops.
class ParticleColorGradient : public BombEffect {};

// Fireworks: bursts of sparks over the board.
class FireworksEffect : public EffectEvent {};

class EffectManager : public engine::Component {
public:
    static inline EffectManager* Instance = nullptr;

    std::shared_ptr<const engine::Template> m_allEffect;
    std::map<EffectName, std::deque<EffectEvent*>> m_effectbuffer;

    void PlayEffect(EffectName n, common::Vec3 pos, std::function<void()> callback, const std::any& arg);
    void HideEffect(EffectName type, EffectEvent* ee);

    void Awake() override;
    void OnDestroy() override;
    ~EffectManager() override;
};

}  // namespace play
