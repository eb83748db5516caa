// Particle simulation: emission, motion, lifetime and per-particle colour and
// size, with no drawing (the particle renderer component reads Particles()).
//
// Conventions: 2D, world units, y up, angles in degrees, time in seconds.
// In Local space particle positions are relative to the emitter (the renderer
// applies the emitter's transform); in World space they are world positions
// and stay put when the emitter moves afterwards (call SetEmitterPosition
// each frame). Gravity pulls towards -y by gravityModifier * 9.81 units/s^2.
//
// Randomness: each system draws from its own stream, seeded from the shared
// common::Random when the system is made (or by SetRandomSeed), so a seeded
// run replays exactly and one effect's particles never shift another's draws.
#pragma once

#include "common/color.hpp"
#include "common/vector.hpp"
#include "engine/particles/curve.hpp"
#include "engine/particles/gradient.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

using common::Color;
using common::Vec2;
using common::Vec3;

// A value fixed, or drawn uniformly between two constants for each particle.
struct FloatRange {
    float min = 0;
    float max = 0;
    FloatRange() = default;
    FloatRange(float constant) : min(constant), max(constant) {}  // NOLINT: constants read naturally
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
};

struct ColorRange {
    Color min = Color::White();
    Color max = Color::White();
    ColorRange() = default;
    ColorRange(Color constant) : min(constant), max(constant) {}  // NOLINT
    ColorRange(Color lo, Color hi) : min(lo), max(hi) {}
};

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float rotation = 0;          // degrees
    float angularVelocity = 0;   // degrees per second
    float startLifetime = 1;
    float remainingLifetime = 1;
    float startSize = 1;         // the size before size over lifetime
    Color startColor = Color::White();  // the colour before colour over lifetime

    // 0 at birth, 1 at death.
    float Age01() const { return startLifetime > 0 ? 1.0f - remainingLifetime / startLifetime : 1.0f; }
};

struct ParticleBurst {
    float time = 0;    // seconds into each cycle of the system
    int count = 1;
    int cycles = 1;    // how many times it fires (0 = every interval for ever)
    float interval = 0.01f;
};

enum class EmitterShape {
    Point,   // from the emitter, in any direction
    Circle,  // from inside a circle of `radius`, outwards from its centre
    Cone,    // from a line of width 2 * radius, within `angle` of the axis
};

enum class SimulationSpace { Local, World };

struct ParticleSystemSettings {
    // Main
    float duration = 5;
    bool looping = true;
    float startDelay = 0;
    FloatRange startLifetime{5};
    FloatRange startSpeed{5};
    FloatRange startSize{1};
    FloatRange startRotation{0};
    FloatRange angularVelocity{0};
    ColorRange startColor{Color::White()};
    float gravityModifier = 0;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    std::size_t maxParticles = 1000;
    bool playOnAwake = true;

    // Emission
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;

    // Shape
    EmitterShape shape = EmitterShape::Cone;
    float shapeAngle = 25;       // cone half-angle
    float shapeRadius = 1;
    float shapeRotation = 0;     // the emission axis, degrees from +y

    // Over lifetime
    bool colorOverLifetimeEnabled = false;
    Gradient colorOverLifetime;
    bool sizeOverLifetimeEnabled = false;
    Curve sizeOverLifetime;
};

class ParticleSystem {
public:
    ParticleSystem();
    explicit ParticleSystem(ParticleSystemSettings settings);

    ParticleSystemSettings& Settings() { return m_settings; }
    const ParticleSystemSettings& Settings() const { return m_settings; }

    void SetRandomSeed(std::uint64_t seed);

    // Where new particles are born (world position and z rotation of the
    // emitter); only World space uses the position.
    void SetEmitterPosition(Vec3 position);
    void SetEmitterRotation(float degrees);

    // Starts (or resumes after Pause); a stopped system starts over from time 0.
    void Play();
    // Freezes emission and motion; Play continues.
    void Pause();
    // Stops emitting; living particles finish their lives unless clear is set.
    void Stop(bool clear = false);
    void Clear();
    // Emits count particles now, whatever the state.
    void Emit(int count);

    // Advances the simulation; does nothing while paused or stopped with no
    // particles left.
    void Update(float dt);

    bool IsPlaying() const { return m_state == State::Playing; }
    bool IsPaused() const { return m_state == State::Paused; }
    bool IsStopped() const { return m_state == State::Stopped; }
    // Emitting, or any particle still alive.
    bool IsAlive() const;
    // Playback time within the current cycle.
    float Time() const { return m_time; }

    std::size_t ParticleCount() const { return m_particles.size(); }
    std::span<Particle> Particles() { return m_particles; }
    std::span<const Particle> Particles() const { return m_particles; }
    // Copies the living particles out; returns the count.
    std::size_t GetParticles(std::vector<Particle>& out) const;
    // Replaces the living particles (as a particle effect steering them does);
    // particles with no remaining lifetime are dropped at the next Update.
    void SetParticles(std::span<const Particle> particles);

    // What the renderer draws for a particle: start values times the over-
    // lifetime modules.
    Color CurrentColor(const Particle& p) const;
    float CurrentSize(const Particle& p) const;

private:
    enum class State { Stopped, Playing, Paused };

    float Draw01();
    float DrawRange(const FloatRange& range);
    void EmitOne();
    void EmitFor(float from, float to);

    ParticleSystemSettings m_settings;
    std::vector<Particle> m_particles;
    State m_state = State::Stopped;
    bool m_emitting = false;
    float m_time = 0;
    float m_delayLeft = 0;
    float m_emitCarry = 0;
    std::vector<int> m_burstFired;  // per burst, firings this cycle
    Vec3 m_emitterPosition;
    float m_emitterRotation = 0;
    std::uint64_t m_rng[2] = {0, 0};
};

}  // namespace engine
