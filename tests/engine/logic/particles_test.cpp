/*
 * Checks colour gradients by sampling them at chosen times, and particle systems by stepping them
 * by hand and reading back counts, positions and colours. Settings go in through the constructor,
 * Play starts the clock, and nothing moves until Update is called, so the expected values follow
 * from the number of steps. Particles() is the window on the simulation state, and the tests both
 * read and write through it.
 */
#include "engine/particles/particle_system.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(Gradient, BlendsColourAndAlphaKeysSeparately) {
    // Red fades to blue over 0 to 1, while alpha holds 1 until 0.5 and then falls. At 0.75 the
    // colour is three quarters of the way (0.25, 0, 0.75), but alpha is only half-way down its own
    // segment, 0.5.
    const Gradient g({{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}}, {{1, 0}, {1, 0.5f}, {0, 1}});
    struct Case {
        float t;
        Color expected;
    };
    const Case cases[] = {
        {0, {1, 0, 0, 1}},   {0.25f, {0.75f, 0, 0.25f, 1}}, {0.5f, {0.5f, 0, 0.5f, 1}},
        {0.75f, {0.25f, 0, 0.75f, 0.5f}}, {1, {0, 0, 1, 0}},  {2, {0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        const Color got = g.Evaluate(c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-6f) << c.t;
        EXPECT_NEAR(got.b, c.expected.b, 1e-6f) << c.t;
        EXPECT_NEAR(got.a, c.expected.a, 1e-6f) << c.t;
    }
}

TEST(Gradient, UnsortedKeysEndsHeldFixedModeAndEmpty) {
    Gradient g({{{0, 1, 0, 1}, 0.8f}, {{1, 1, 1, 1}, 0.2f}}, {});
    EXPECT_EQ(g.Evaluate(0), (Color{1, 1, 1, 1}));
    EXPECT_EQ(g.Evaluate(0.9f), (Color{0, 1, 0, 1}));
    g.SetMode(GradientMode::Fixed);
    // Fixed mode does not blend: 0.5 lies between the keys at 0.2 and 0.8 and takes the earlier
    // one, white.
    EXPECT_EQ(g.Evaluate(0.5f), (Color{1, 1, 1, 1}));
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::White());
}

ParticleSystemSettings Burst(int count) {
    ParticleSystemSettings s;
    s.duration = 1;
    s.looping = false;
    s.rateOverTime = 0;
    s.bursts = {{0, count}};
    s.startLifetime = 0.5f;
    s.startSpeed = 2;
    return s;
}

TEST(ParticleSystem, BurstLivesItsLifetimeAndTheSystemStopsWhenEmpty) {
    ParticleSystem ps(Burst(20));
    ps.Play();
    ps.Update(kFrame);
    EXPECT_EQ(ps.ParticleCount(), 20u);
    for (const auto& p : ps.Particles()) EXPECT_NEAR(p.velocity.XY().Length(), 2, 1e-4f);
    // Thirty updates make 0.5 s, but the particles were born at the end of the first, so they are
    // 29/60 s old and still alive. Two more take them to 31/60 s, past their lifetime.
    for (int i = 0; i < 29; ++i) ps.Update(kFrame);
    EXPECT_EQ(ps.ParticleCount(), 20u);
    for (int i = 0; i < 2; ++i) ps.Update(kFrame);
    EXPECT_EQ(ps.ParticleCount(), 0u);
    for (int i = 0; i < 60; ++i) ps.Update(kFrame);
    EXPECT_FALSE(ps.IsAlive());
    EXPECT_TRUE(ps.IsStopped());
}

TEST(ParticleSystem, RateEmitsEvenlyAndLoopingRefiresBursts) {
    ParticleSystemSettings s;
    s.duration = 1;
    s.rateOverTime = 30;
    s.bursts = {{0.5f, 5}};
    s.startLifetime = 10;
    ParticleSystem ps(s);
    ps.Play();
    for (int i = 0; i < 120; ++i) ps.Update(kFrame);
    // Two seconds at 30 per second give 60, and the burst of 5 fires at 0.5 and 1.5 s. The 10 s
    // lifetime keeps them all countable.
    EXPECT_NEAR(static_cast<int>(ps.ParticleCount()), 60 + 10, 1);
}

TEST(ParticleSystem, PauseFreezesAndStopLetsParticlesFinish) {
    ParticleSystemSettings s = Burst(3);
    ParticleSystem ps(s);
    ps.Play();
    ps.Update(kFrame);
    const Vec3 before = ps.Particles()[0].position;
    ps.Pause();
    ps.Update(0.1f);
    EXPECT_EQ(ps.Particles()[0].position, before);
    ps.Play();
    ps.Update(0.1f);
    EXPECT_NE(ps.Particles()[0].position, before);
    ps.Stop();
    EXPECT_TRUE(ps.IsAlive());
    ps.Update(1);
    EXPECT_FALSE(ps.IsAlive());
    ps.Play();
    ps.Stop(true);
    EXPECT_EQ(ps.ParticleCount(), 0u);
}

TEST(ParticleSystem, SameSeedSameParticlesAndEditsStick) {
    ParticleSystemSettings s = Burst(10);
    s.startSize = FloatRange(0.5f, 1.5f);
    s.shape = EmitterShape::Circle;
    s.colorOverLifetimeEnabled = true;
    s.colorOverLifetime.SetKeys({{{1, 1, 1, 1}, 0}}, {{1, 0}, {0, 1}});
    ParticleSystem a(s), b(s);
    a.SetRandomSeed(7);
    b.SetRandomSeed(7);
    a.Play();
    b.Play();
    a.Update(kFrame);
    b.Update(kFrame);
    ASSERT_EQ(a.ParticleCount(), b.ParticleCount());
    for (std::size_t i = 0; i < a.ParticleCount(); ++i) {
        EXPECT_EQ(a.Particles()[i].position, b.Particles()[i].position);
        EXPECT_EQ(a.Particles()[i].startSize, b.Particles()[i].startSize);
    }
    // Has to be a view of the live particles, not a copy. Sizes are drawn from 0.5 to 1.5, so
    // reading 0.2 after the update can only come from this edit.
    auto particles = a.Particles();
    particles[0].velocity = {};
    particles[0].startSize = 0.2f;
    a.Update(0.25f);
    EXPECT_EQ(a.Particles()[0].startSize, 0.2f);
    EXPECT_NEAR(a.CurrentColor(a.Particles()[0]).a, 1 - a.Particles()[0].Age01(), 1e-5f);
    EXPECT_NEAR(a.Particles()[0].Age01(), 0.25f / 0.5f, 1e-4f);  // born at the end of the first step
}

TEST(ParticleSystem, WorldSpaceParticlesStayWhereTheyWereBorn) {
    ParticleSystemSettings s = Burst(1);
    s.simulationSpace = SimulationSpace::World;
    s.startSpeed = 0;
    s.shape = EmitterShape::Point;
    ParticleSystem ps(s);
    ps.SetEmitterPosition({3, 4, 0});
    ps.Play();
    ps.Update(kFrame);
    ps.SetEmitterPosition({-3, 0, 0});
    ps.Update(kFrame);
    EXPECT_EQ(ps.Particles()[0].position, (Vec3{3, 4, 0}));
}

}  // namespace
}  // namespace engine
