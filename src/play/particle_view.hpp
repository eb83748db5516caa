// ParticleView: a particle system drawn as tinted sprites. The settings come
// from the template (lifetime, speed, size, gravity, shape, bursts, colours);
// the simulation is the engine's. Particles live in world space, so an effect
// moved after it started leaves its particles where they were born.
#pragma once

#include "engine/particles/particle_system.hpp"
#include "engine/render/renderer_2d.hpp"
#include "engine/resources/sprite.hpp"

namespace play {

class ParticleView : public engine::Renderer2D {
public:
    engine::ParticleSystem& System() { return m_system; }
    const engine::SpritePtr& GetSprite() const { return m_sprite; }
    void SetSprite(engine::SpritePtr s) { m_sprite = std::move(s); }

    void Play();
    void Pause() { m_system.Pause(); }

    void ReadFields(const engine::Fields& f) override;
    void Update() override;
    void Draw(engine::DrawContext& ctx) override;

private:
    engine::ParticleSystem m_system;
    engine::SpritePtr m_sprite;
};

}  // namespace play
