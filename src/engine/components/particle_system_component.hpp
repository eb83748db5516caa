// The particle system component: the simulation (engine/particles) run on
// the frame's game time at its object's place, drawn as sprites (the
// "material" is a sprite; a plain square when none is set), each particle
// coloured and sized by the system's over-lifetime settings. In Local space
// particles move with the object; in World space they stay where they were
// born. File fields mirror ParticleSystemSettings (see docs/engine-format.md).
#pragma once

#include "engine/particles/particle_system.hpp"
#include "engine/render/renderer_2d.hpp"
#include "engine/resources/sprite.hpp"

namespace engine {

class ParticleSystemComponent : public Renderer2D {
public:
    ParticleSystem& System() { return m_system; }
    ParticleSystemSettings& Settings() { return m_system.Settings(); }
    const SpritePtr& GetSprite() const { return m_sprite; }
    void SetSprite(SpritePtr sprite) { m_sprite = std::move(sprite); }

    void Play() { m_system.Play(); }
    void Pause() { m_system.Pause(); }
    void Stop(bool clear = false) { m_system.Stop(clear); }
    void Clear() { m_system.Clear(); }
    void Emit(int count);
    bool IsAlive() const { return m_system.IsAlive(); }
    bool IsPlaying() const { return m_system.IsPlaying(); }
    std::size_t GetParticles(std::vector<Particle>& out) const { return m_system.GetParticles(out); }
    void SetParticles(std::span<const Particle> particles) { m_system.SetParticles(particles); }

    void ReadFields(const Fields& fields) override;
    void OnEnable() override;
    void Update() override;
    void Draw(DrawContext& ctx) override;

private:
    void PlaceEmitter();

    ParticleSystem m_system;
    SpritePtr m_sprite;
    bool m_playedOnAwake = false;
};

}  // namespace engine
