/*
 * Tests components inside a running engine, where a fixture loads scenes or creates objects and
 * Step advances whole frames at a fixed 60 per second. Components are reached through their game
 * object, so scene loading, component lookup and per-frame updates are covered together. Expected
 * values are simulated durations, found by dividing the frame count by 60.
 */
#include "engine/components/animator.hpp"
#include "engine/components/audio_source.hpp"
#include "engine/components/overlays.hpp"
#include "engine/components/particle_system_component.hpp"
#include "engine/services/audio_clip.hpp"
#include "engine_fixture.hpp"

namespace enginetest {
namespace {

using engine::GameObject;

TEST_F(EngineTest, ParticleSystemsReadTheirFileAndSimulateOnGameTime) {
    ASSERT_TRUE(E().LoadScene("EffectsDemo"));
    GameObject* fountain = E().Find("Fountain");
    ASSERT_NE(fountain, nullptr);
    auto* ps = fountain->GetComponent<engine::ParticleSystemComponent>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->Settings().gravityModifier, 0.6f);
    EXPECT_TRUE(ps->Settings().colorOverLifetimeEnabled);
    Step(30);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_GT(ps->System().ParticleCount(), 10u);
    ps->Pause();
    // GetParticles fills a vector owned by the caller, so this snapshot is unaffected by the steps
    // that follow.
    std::vector<engine::Particle> before;
    ps->GetParticles(before);
    Step(5);
    std::vector<engine::Particle> after;
    ps->GetParticles(after);
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(before.front().position, after.front().position) << "paused particles do not move";
    ps->Stop(true);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(EngineTest, AnimatorPlaysNamedStatesAndReportsTheirEnd) {
    ASSERT_TRUE(E().LoadScene("EffectsDemo"));
    GameObject* pulse = E().Find("Pulse");
    auto* anim = pulse->GetComponent<engine::Animator>();
    ASSERT_NE(anim, nullptr);
    Step();
    EXPECT_EQ(anim->CurrentState(), "idl");
    Step(36);  // 0.6 s into the loop: the largest scale
    EXPECT_NEAR(pulse->LocalScale().x, 2.6f, 0.05f);
    std::string ended;
    anim->OnStateEnd().Subscribe([&ended](const std::string& s) { ended = s; });
    anim->SetSpeed(2);
    anim->Play("create");
    // Play applies the first key of the new state at once, so the scale is already 0 before
    // another frame runs.
    EXPECT_FLOAT_EQ(pulse->LocalScale().x, 0);
    Step(9);  // 0.15 s of game time at speed 2 ends the 0.3 s state
    EXPECT_EQ(ended, "create");
    EXPECT_FLOAT_EQ(pulse->LocalScale().x, 2);
    EXPECT_FALSE(anim->IsPlaying());
}

TEST_F(EngineTest, AudioSourcesKeepTimeOnTheSilentDevice) {
    GameObject* o = E().CreateObject("speaker");
    auto* src = o->AddComponent<engine::AudioSource>();
    src->SetClip(std::make_shared<engine::AudioClip>("beep", 0.5f));
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    // 20 frames are 0.33 s, short of the clip's 0.5 s, and the 15 that follow take it to 0.58 s.
    Step(20);
    EXPECT_TRUE(src->IsPlaying());
    Step(15);
    EXPECT_FALSE(src->IsPlaying()) << "a 0.5 s clip is over after 35 frames";
    // The source's own clip is over by now, so a one-shot alone must count as playing.
    src->PlayOneShot(std::make_shared<engine::AudioClip>("pop", 0.1f), 0.5f);
    EXPECT_TRUE(src->IsPlaying());
    engine::AudioListener::SetVolume(0.25f);
    EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 0.25f);
}

TEST_F(EngineTest, FrameRateOverlaysMeasureTheFixedStep) {
    GameObject* o = E().CreateObject("fps");
    auto* show = o->AddComponent<engine::ShowFPS>();
    auto* rate = o->AddComponent<engine::FrameRate>();
    // Runs for more than three simulated seconds, giving both counters time to settle. They must
    // read the simulated step, as the test itself may run much faster than 60 frames per second.
    Step(200);
    EXPECT_NEAR(show->Fps(), 60, 0.5f);
    EXPECT_NEAR(rate->Fps(), 60, 0.5f);
}

}  // namespace
}  // namespace enginetest
