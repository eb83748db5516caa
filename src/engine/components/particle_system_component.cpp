/*
 * Ties a particle system to a scene object. ReadFields fills the system's settings, OnEnable may
 * start it, Update steps it by the frame's time, and Draw turns its particles into quads. The
 * emitter is moved to the object before the system plays, emits or steps, so new particles start
 * from the object's current place. The simulation space decides whether Draw applies the object's
 * transform to the particles.
 */
#include "engine/components/particle_system_component.hpp"

#include "engine/engine.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/scene/fields.hpp"

#include <cmath>

namespace engine {
namespace {

// A number gives a fixed value and a pair of numbers a range; a missing key or another form keeps
// the fallback.
FloatRange ReadRange(const Fields& f, std::string_view key, FloatRange fallback) {
    const common::Json* v = f.Get(key);
    if (!v) return fallback;
    if (v->is_number()) return FloatRange(v->get<float>());
    if (v->is_array() && v->size() == 2 && (*v)[0].is_number() && (*v)[1].is_number())
        return FloatRange((*v)[0].get<float>(), (*v)[1].get<float>());
    return fallback;
}

// The whole value is tried as one colour first; failing that, an array of two colours becomes a
// range.
ColorRange ReadColorRange(const Fields& f, std::string_view key, ColorRange fallback) {
    const common::Json* v = f.Get(key);
    if (!v) return fallback;
    common::Color a, b;
    if (Fields::ParseColor(*v, a)) return ColorRange(a);
    if (v->is_array() && v->size() == 2 && Fields::ParseColor((*v)[0], a) && Fields::ParseColor((*v)[1], b))
        return ColorRange(a, b);
    return fallback;
}

Gradient ReadGradient(const common::Json& g) {
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    if (auto it = g.find("colorKeys"); it != g.end() && it->is_array())
        for (const auto& k : *it) {
            GradientColorKey key;
            // A key without a colour keeps the default colour of GradientColorKey but still counts
            // as a key.
            if (k.contains("color")) Fields::ParseColor(k["color"], key.color);
            key.time = k.value("time", 0.0f);
            colors.push_back(key);
        }
    if (auto it = g.find("alphaKeys"); it != g.end() && it->is_array())
        for (const auto& k : *it) alphas.push_back({k.value("alpha", 1.0f), k.value("time", 0.0f)});
    return Gradient(std::move(colors), std::move(alphas));
}

}  // namespace

void ParticleSystemComponent::ReadFields(const Fields& f) {
    Renderer2D::ReadFields(f);
    // A reference to the system's own settings, each passed back as its own fallback, so fields
    // absent from the data keep their current values.
    ParticleSystemSettings& s = m_system.Settings();
    s.duration = f.Float("duration", s.duration);
    s.looping = f.Bool("looping", s.looping);
    s.startDelay = f.Float("startDelay", s.startDelay);
    s.startLifetime = ReadRange(f, "startLifetime", s.startLifetime);
    s.startSpeed = ReadRange(f, "startSpeed", s.startSpeed);
    s.startSize = ReadRange(f, "startSize", s.startSize);
    s.startRotation = ReadRange(f, "startRotation", s.startRotation);
    s.angularVelocity = ReadRange(f, "angularVelocity", s.angularVelocity);
    s.startColor = ReadColorRange(f, "startColor", s.startColor);
    s.gravityModifier = f.Float("gravityModifier", s.gravityModifier);
    s.maxParticles = static_cast<std::size_t>(f.Int("maxParticles", static_cast<int>(s.maxParticles)));
    s.playOnAwake = f.Bool("playOnAwake", s.playOnAwake);
    s.rateOverTime = f.Float("rateOverTime", s.rateOverTime);
    // An absent or unknown name matches no branch here and leaves the setting as it was; the shape
    // below works the same way.
    const std::string space = f.String("simulationSpace", "");
    if (space == "World") s.simulationSpace = SimulationSpace::World;
    else if (space == "Local") s.simulationSpace = SimulationSpace::Local;
    const std::string shape = f.String("shape", "");
    if (shape == "Point") s.shape = EmitterShape::Point;
    else if (shape == "Circle") s.shape = EmitterShape::Circle;
    else if (shape == "Cone") s.shape = EmitterShape::Cone;
    s.shapeAngle = f.Float("shapeAngle", s.shapeAngle);
    s.shapeRadius = f.Float("shapeRadius", s.shapeRadius);
    s.shapeRotation = f.Float("shapeRotation", s.shapeRotation);
    if (const common::Json* bursts = f.Get("bursts"); bursts && bursts->is_array()) {
        // A list in the data replaces the bursts already set instead of adding to them.
        s.bursts.clear();
        for (const auto& b : *bursts)
            s.bursts.push_back({b.value("time", 0.0f), b.value("count", 1), b.value("cycles", 1), b.value("interval", 0.01f)});
    }
    if (const common::Json* g = f.Get("colorOverLifetime"); g && g->is_object()) {
        s.colorOverLifetimeEnabled = true;
        s.colorOverLifetime = ReadGradient(*g);
    }
    if (const common::Json* c = f.Get("sizeOverLifetime"); c && c->is_array()) {
        std::vector<CurveKey> keys;
        for (const auto& k : *c)
            if (k.is_array() && k.size() == 2) keys.push_back({k[0].get<float>(), k[1].get<float>()});
        // Has to be decided before the next line moves the keys away. A list with no usable pair
        // switches the curve off, so sizes are not taken from an empty curve.
        s.sizeOverLifetimeEnabled = !keys.empty();
        s.sizeOverLifetime = Curve(std::move(keys));
    }
    if (f.Has("sprite")) m_sprite = f.GetSprite("sprite");
}

void ParticleSystemComponent::PlaceEmitter() {
    const Vec3 p = gameObject()->Position();
    m_system.SetEmitterPosition(p);
    m_system.SetEmitterRotation(gameObject()->RotationZ());
}

void ParticleSystemComponent::OnEnable() {
    Renderer2D::OnEnable();
    // Plays on the first enabling only; m_playedOnAwake stays set, so hiding and showing the
    // object does not trigger it again.
    if (!m_playedOnAwake && m_system.Settings().playOnAwake) {
        m_playedOnAwake = true;
        PlaceEmitter();
        m_system.Play();
    }
}

// Places the emitter first because the object may have moved since the last Update.
void ParticleSystemComponent::Emit(int count) {
    PlaceEmitter();
    m_system.Emit(count);
}

void ParticleSystemComponent::Update() {
    PlaceEmitter();
    m_system.Update(Time::DeltaTime());
}

void ParticleSystemComponent::Draw(DrawContext& ctx) {
    const bool local = m_system.Settings().simulationSpace == SimulationSpace::Local;
    const Affine2D& objectToWorld = gameObject()->LocalToWorld();
    // Local particles grow with the object, by its x scale alone: size 0.5 on an object scaled by
    // 2 is drawn 1 unit wide. World particles ignore the object's scale.
    const float objectScale = local ? objectToWorld.ScaleXY().x : 1.0f;
    const Texture* fallback = Texture::White().get();
    for (const Particle& p : m_system.Particles()) {
        const float size = m_system.CurrentSize(p) * objectScale;
        if (size <= 0) continue;
        Vec2 at{p.position.x, p.position.y};
        // Local positions are relative to the object: a particle at (1, 0) under an unrotated
        // object at (3, 2) with scale 2 lands at (5, 2).
        if (local) at = objectToWorld.Apply(at);
        const Affine2D place = Affine2D::Compose(at, p.rotation, {size, size});
        const common::Color c = m_system.CurrentColor(p);
        if (m_sprite) {
            // The quad runs from -0.5 to 0.5, so scaling by size keeps it centred on the particle.
            ctx.DrawSprite(place, *m_sprite, -0.5f, -0.5f, 0.5f, 0.5f, c);
        } else {
            // Without a sprite the white texture takes on the particle's colour, giving a plain
            // square.
            ctx.DrawRect(place, -0.5f, -0.5f, 0.5f, 0.5f, fallback, 0, 0, 1, 1, c, c);
        }
    }
}

}  // namespace engine
