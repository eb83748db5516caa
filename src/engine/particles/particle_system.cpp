/*
 * Runs a particle effect as a small state machine stepped by Update. Each step ages and moves the
 * living particles, removes the dead, then passes slices of the playback cycle to EmitFor, which
 * turns rate and bursts into calls of Emit and EmitOne. Stopping only ends emission, so the state
 * stays Playing until the last particle dies. Random values come from the system's own generator,
 * so the order and number of draws are part of what makes a seeded run repeat.
 */
#include "engine/particles/particle_system.hpp"

#include "common/random.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kGravity = 9.81f;

}  // namespace

ParticleSystem::ParticleSystem() : ParticleSystem(ParticleSystemSettings{}) {}

ParticleSystem::ParticleSystem(ParticleSystemSettings settings) : m_settings(std::move(settings)) {
    SetRandomSeed(common::Random::NextBits());
}

void ParticleSystem::SetRandomSeed(std::uint64_t seed) {
    // xorshift128+ seeded through splitmix64: cheap, and never all zero.
    for (auto& word : m_rng) {
        std::uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        word = z ^ (z >> 31);
    }
    // An all-zero state would yield zeros for ever, since the generator only shifts, xors and adds
    // its two words.
    if (m_rng[0] == 0 && m_rng[1] == 0) m_rng[0] = 1;
}

float ParticleSystem::Draw01() {
    std::uint64_t s1 = m_rng[0];
    const std::uint64_t s0 = m_rng[1];
    m_rng[0] = s0;
    s1 ^= s1 << 23;
    m_rng[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    const std::uint64_t bits = m_rng[1] + s0;
    // The top 24 bits fit a float exactly, so the largest result is (2^24 - 1) / 2^24 and rounding
    // can't bring it to 1.
    return static_cast<float>(bits >> 40) / static_cast<float>(1u << 24);  // [0, 1)
}

float ParticleSystem::DrawRange(const FloatRange& range) {
    // A constant range consumes no draw, so turning a constant into a range shifts the later draws
    // of a seeded run.
    if (range.min == range.max) return range.min;
    return range.min + (range.max - range.min) * Draw01();
}

void ParticleSystem::SetEmitterPosition(Vec3 position) { m_emitterPosition = position; }
void ParticleSystem::SetEmitterRotation(float degrees) { m_emitterRotation = degrees; }

void ParticleSystem::Play() {
    // Resuming keeps the time, remaining delay, emission carry and burst counts, unlike the
    // restart below.
    if (m_state == State::Paused) {
        m_state = State::Playing;
        return;
    }
    // A system that is Playing but no longer emitting restarts here, and its old particles live on
    // beside the new ones.
    if (m_state == State::Playing && m_emitting) return;
    m_state = State::Playing;
    m_emitting = true;
    m_time = 0;
    m_delayLeft = std::max(0.0f, m_settings.startDelay);
    m_emitCarry = 0;
    // One counter per burst, because EmitFor indexes this list by burst position.
    m_burstFired.assign(m_settings.bursts.size(), 0);
    // The particle list grows as particles are born: most effects live with a
    // dozen of their maxParticles, and each pooled effect keeps its list.
}

void ParticleSystem::Pause() {
    if (m_state == State::Playing) m_state = State::Paused;
}

void ParticleSystem::Stop(bool clear) {
    m_emitting = false;
    if (clear) Clear();
    // Still playing while the last particles live out their lives.
    if (m_particles.empty()) m_state = State::Stopped;
    else if (m_state == State::Paused) m_state = State::Playing;
}

void ParticleSystem::Clear() { m_particles.clear(); }

bool ParticleSystem::IsAlive() const { return (m_emitting && m_state != State::Stopped) || !m_particles.empty(); }

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // At the limit the birth is dropped, not postponed, and no random numbers are drawn for it.
    if (m_particles.size() >= m_settings.maxParticles) return;
    const auto& s = m_settings;
    Particle p;
    float directionDeg = 0;  // from +y, counter-clockwise
    Vec2 offset;
    switch (s.shape) {
        case EmitterShape::Point:
            directionDeg = Draw01() * 360.0f;
            break;
        case EmitterShape::Circle: {
            directionDeg = Draw01() * 360.0f;
            // sqrt keeps the points uniform over the disc instead of bunched at the centre.
            const float r = s.shapeRadius * std::sqrt(Draw01());
            const float a = directionDeg * kDegToRad;
            // Angle 0 points to +y and 90 to -x, the same convention as the velocity below, so
            // particles move straight away from the centre.
            offset = {-std::sin(a) * r, std::cos(a) * r};
            break;
        }
        case EmitterShape::Cone: {
            // Draw01() * 2 - 1 lies in [-1, 1), so a shapeAngle of 25 spreads directions up to 25
            // degrees to either side of the axis.
            directionDeg = s.shapeRotation + (Draw01() * 2 - 1) * s.shapeAngle;
            const float along = (Draw01() * 2 - 1) * s.shapeRadius;
            const float axis = s.shapeRotation * kDegToRad;
            // The birth line is perpendicular to the axis: with shapeRotation 0 particles move
            // towards +y and start spread along x.
            offset = {std::cos(axis) * along, std::sin(axis) * along};
            break;
        }
    }
    float worldDeg = directionDeg;
    if (s.simulationSpace == SimulationSpace::World) {
        // Born where the emitter is now and facing its way; then on their own.
        worldDeg += m_emitterRotation;
        const float er = m_emitterRotation * kDegToRad;
        offset = {offset.x * std::cos(er) - offset.y * std::sin(er), offset.x * std::sin(er) + offset.y * std::cos(er)};
        p.position = m_emitterPosition + Vec3(offset);
    } else {
        p.position = Vec3(offset);
    }
    const float speed = DrawRange(s.startSpeed);
    const float a = worldDeg * kDegToRad;
    p.velocity = Vec3(-std::sin(a) * speed, std::cos(a) * speed, 0);
    // The lower bound keeps the lifetime positive, so Age01 can divide by it.
    p.startLifetime = std::max(1e-4f, DrawRange(s.startLifetime));
    p.remainingLifetime = p.startLifetime;
    p.startSize = DrawRange(s.startSize);
    p.rotation = DrawRange(s.startRotation);
    p.angularVelocity = DrawRange(s.angularVelocity);
    // One draw serves all channels, so the colour lies on the straight blend between min and max
    // instead of mixing channels independently.
    const float c = s.startColor.min == s.startColor.max ? 0.0f : Draw01();
    p.startColor = common::Lerp(s.startColor.min, s.startColor.max, c);
    m_particles.push_back(p);
}

// Emission of the playback interval [from, to) of the current cycle; bursts
// fire once each when playback passes their time.
void ParticleSystem::EmitFor(float from, float to) {
    // The fraction is carried over so that low rates still emit: at 10 per second and steps of
    // 0.016 s the carry grows by 0.16, and the seventh step reaches 1.12, emits one and keeps
    // 0.12.
    m_emitCarry += m_settings.rateOverTime * (to - from);
    const int count = static_cast<int>(m_emitCarry);
    m_emitCarry -= static_cast<float>(count);
    Emit(count);
    for (std::size_t i = 0; i < m_settings.bursts.size(); ++i) {
        const ParticleBurst& burst = m_settings.bursts[i];
        int& fired = m_burstFired[i];
        while (burst.cycles <= 0 || fired < burst.cycles) {
            // Firing n is due at time + n * interval: time 1 and interval 0.5 give 1, 1.5, 2. The
            // minimum interval makes the time advance, so a burst with cycles of 0 still reaches
            // the break below.
            const float at = burst.time + static_cast<float>(fired) * std::max(burst.interval, 1e-3f);
            if (at >= to || at > m_settings.duration) break;
            Emit(burst.count);
            ++fired;
        }
    }
}

void ParticleSystem::Update(float dt) {
    if (m_state != State::Playing || dt <= 0) return;

    // Age and move first, so particles born this step start where they are born.
    const float gravity = m_settings.gravityModifier * kGravity;
    for (auto& p : m_particles) {
        p.remainingLifetime -= dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.remainingLifetime <= 0; });

    if (m_emitting) {
        float step = dt;
        // Only the part of the step left after the delay emits: 0.1 s of delay and a step of 0.3
        // leave 0.2.
        if (m_delayLeft > 0) {
            const float used = std::min(m_delayLeft, step);
            m_delayLeft -= used;
            step -= used;
        }
        // A positive minimum lets each pass of the loop use up some of the step, even with a
        // duration of 0.
        const float duration = std::max(m_settings.duration, 1e-3f);
        // A step may cross the end of a cycle: with duration 1, time 0.9 and a step of 0.3, a
        // looping system emits for 0.9 to 1, then for 0 to 0.2.
        while (step > 0 && m_emitting) {
            const float to = std::min(m_time + step, duration);
            EmitFor(m_time, to);
            step -= to - m_time;
            m_time = to;
            if (m_time < duration) break;
            if (m_settings.looping) {
                m_time = 0;
                // Burst counts start over with each cycle, while the emission carry runs on so
                // that the rate stays even across the wrap.
                m_burstFired.assign(m_settings.bursts.size(), 0);
            } else {
                m_emitting = false;
            }
        }
    }
    if (!m_emitting && m_particles.empty()) m_state = State::Stopped;
}

std::size_t ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out.assign(m_particles.begin(), m_particles.end());
    return out.size();
}

void ParticleSystem::SetParticles(std::span<const Particle> particles) {
    // maxParticles isn't applied here; EmitOne just refuses births until the count falls below it.
    m_particles.assign(particles.begin(), particles.end());
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    if (!m_settings.colorOverLifetimeEnabled) return p.startColor;
    return p.startColor * m_settings.colorOverLifetime.Evaluate(p.Age01());
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    if (!m_settings.sizeOverLifetimeEnabled) return p.startSize;
    return p.startSize * m_settings.sizeOverLifetime.Evaluate(p.Age01());
}

}  // namespace engine
