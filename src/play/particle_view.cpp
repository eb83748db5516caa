/*
 * Builds a particle system from template fields and paints its live particles as sprites.
 * ReadFields fills a complete settings object and swaps in a new system made from it. Nothing is
 * emitted until Play is called; Update then advances the simulation each frame, and Draw only
 * reads the particles it left behind.
 */
#include "play/particle_view.hpp"

#include "engine/core/time.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/game_object.hpp"

namespace play {

namespace {
// A constant (a number) or a range ([min, max]).
engine::FloatRange Range(const engine::Fields& f, const char* key, engine::FloatRange fallback) {
    // A plain number gives a range with one value. An array [2, 4] gives 2 to 4, entries after the
    // second are ignored, and an empty or absent array gives the fallback.
    if (const common::Json* j = f.Get(key); j && j->is_number()) return {j->get<float>()};
    const std::vector<float> v = f.Floats(key);
    if (v.size() == 1) return {v[0]};
    if (v.size() >= 2) return {v[0], v[1]};
    return fallback;
}
}  // namespace

void ParticleView::ReadFields(const engine::Fields& f) {
    Renderer2D::ReadFields(f);
    if (f.Has("sprite")) m_sprite = f.GetSprite("sprite");
    engine::ParticleSystemSettings s;
    s.duration = f.Float("duration", 1.0f);
    s.looping = f.Bool("looping", false);
    s.playOnAwake = false;
    s.startLifetime = Range(f, "lifetime", {0.3f, 0.5f});
    s.startSpeed = Range(f, "speed", {2.0f, 4.0f});
    s.startSize = Range(f, "size", {0.15f, 0.3f});
    s.startRotation = Range(f, "rotation", {0.0f});
    s.angularVelocity = Range(f, "angularVelocity", {0.0f});
    s.startColor = engine::ColorRange(f.Color("colorMin", common::Color::White()), f.Color("colorMax", common::Color::White()));
    s.gravityModifier = f.Float("gravity", 0.0f);
    s.simulationSpace = engine::SimulationSpace::World;
    s.rateOverTime = f.Float("rate", 0.0f);
    const int burst = f.Int("burst", 12);
    // A count of 0 or less adds no burst, which leaves the emission to "rate". With both defaults,
    // 12 particles come at time 0 and none after.
    if (burst > 0) s.bursts.push_back({f.Float("burstTime", 0.0f), burst, 1, 0.01f});
    const std::string shape = f.String("shape", "point");
    s.shape = shape == "circle" ? engine::EmitterShape::Circle
              : shape == "cone" ? engine::EmitterShape::Cone
                                : engine::EmitterShape::Point;
    s.shapeRadius = f.Float("radius", 0.2f);
    s.shapeAngle = f.Float("angle", 25.0f);
    // The key must be present and true, so a template that leaves it out gets no fade. Alpha holds
    // at 1 until 60% of the life, then drops to 0 at its end.
    if (f.Has("fadeOut") && f.Bool("fadeOut", true)) {
        s.colorOverLifetimeEnabled = true;
        s.colorOverLifetime.SetKeys({{common::Color::White(), 0.0f}, {common::Color::White(), 1.0f}},
                                    {{1.0f, 0.0f}, {1.0f, 0.6f}, {0.0f, 1.0f}});
    }
    if (f.Has("shrink")) {
        s.sizeOverLifetimeEnabled = true;
        s.sizeOverLifetime = engine::Curve::Line(1.0f, f.Float("shrink", 0.2f));
    }
    m_system = engine::ParticleSystem(s);
}

void ParticleView::Play() {
    // The emitter moves before the restart, so the new burst starts at the object's present place
    // and not where the last Update left it.
    m_system.SetEmitterPosition(gameObject()->Position());
    m_system.Stop(true);
    m_system.Play();
}

void ParticleView::Update() {
    m_system.SetEmitterPosition(gameObject()->Position());
    m_system.Update(engine::Time::DeltaTime());
}

void ParticleView::Draw(engine::DrawContext& ctx) {
    if (!m_sprite || m_system.ParticleCount() == 0) return;
    for (const engine::Particle& p : m_system.Particles()) {
        const float size = m_system.CurrentSize(p);
        common::Color c = m_system.CurrentColor(p);
        c.a *= ctx.Alpha();
        if (c.a <= 0.0f || size <= 0.0f) continue;
        // The quad runs from -0.5 to 0.5 and is scaled by size: 0.3 reaches 0.15 to each side of
        // the particle's centre.
        const engine::Affine2D at = engine::Affine2D::Compose(p.position.XY(), p.rotation, {size, size});
        ctx.DrawSprite(at, *m_sprite, -0.5f, -0.5f, 0.5f, 0.5f, c);  // size = diameter in world units
    }
}

}  // namespace play
