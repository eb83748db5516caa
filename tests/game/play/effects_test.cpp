/*
 * Drives EffectManager in a headless engine and checks that a finished effect goes back to a
 * buffer kept per effect name, from which the next play of that name takes it. The fixture builds
 * a new engine and manager for each test, and time moves only through Step in frames of 1/60 s, so
 * durations are checked by counting frames. The colour and material tests need no engine and work
 * on plain values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "common/paths.hpp"
#include "engine/engine.hpp"
#include "engine/resources/resources.hpp"
#include "play/effect_manager.hpp"
#include "play/play_components.hpp"
#include "play/slots_award_effect_particle.hpp"

namespace {

using play::EffectManager;
using play::EffectName;

class Effects : public ::testing::Test {
protected:
    // The asset roots and component types are in place before the engine and the manager are
    // created. The closing step lets one frame pass before a test plays anything.
    void SetUp() override {
        common::Paths::SetAssetRoots({VEXEL_GENERATED_ASSETS_DIR, VEXEL_ASSETS_DIR});
        play::RegisterPlayComponents();
        engine::EngineConfig config;
        config.headless = true;
        m_engine = std::make_unique<engine::Engine>(config);
        m_manager = m_engine->CreateObject("effects")->AddComponent<EffectManager>();
        m_engine->Step(1.0f / 60);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) m_engine->Step(1.0f / 60);
    }
    std::unique_ptr<engine::Engine> m_engine;
    EffectManager* m_manager = nullptr;
};

TEST_F(Effects, PopsShownTogetherGetTheirOwnCopiesAndLaterOnesReuseThem) {
    int ended = 0;
    m_manager->PlayEffect(EffectName::bomb, {0, 0, 0}, [&] { ++ended; }, common::Color{1, 0, 0, 1});
    m_manager->PlayEffect(EffectName::bomb, {1, 0, 0}, [&] { ++ended; }, common::Color{0, 1, 0, 1});
    ASSERT_TRUE(m_manager->m_effectbuffer[EffectName::bomb].empty());  // both in use
    Step(40);  // past their duration
    EXPECT_EQ(ended, 2);
    // Held by reference, so the later size checks see the buffer as it is at that moment.
    auto& pool = m_manager->m_effectbuffer[EffectName::bomb];
    ASSERT_EQ(pool.size(), 2u);
    // Comparing sets of pointers proves that the same two objects come back, whatever order the
    // buffer holds them in.
    const std::set<play::EffectEvent*> made(pool.begin(), pool.end());
    m_manager->PlayEffect(EffectName::bomb, {2, 0, 0}, nullptr, common::Color{0, 0, 1, 1});
    EXPECT_EQ(pool.size(), 1u);  // one was taken back out, none made
    Step(40);
    EXPECT_EQ(std::set<play::EffectEvent*>(pool.begin(), pool.end()), made);
}

TEST_F(Effects, FireworksComeFromTheirOwnPool) {
    bool done = false;
    m_manager->PlayEffect(EffectName::fireworks, {0, -5, 0}, [&] { done = true; }, {});
    // 30 frames are 0.5 s, with the callback still due; the next 90 bring the total to 2 s.
    Step(30);
    EXPECT_FALSE(done);  // fireworks last longer than a pop
    Step(90);
    EXPECT_TRUE(done);
    EXPECT_EQ(m_manager->m_effectbuffer[EffectName::fireworks].size(), 1u);
    EXPECT_TRUE(m_manager->m_effectbuffer[EffectName::bomb].empty());
}

TEST(PopColours, StartPaleAndEndInTheBubblesColour) {
    const auto [start, end] = play::BombEffect::GradientEnds({0.2f, 0.1f, 0.9f, 1.0f});
    EXPECT_FLOAT_EQ(start.r, 1.0f);
    EXPECT_FLOAT_EQ(start.g, 0.95f);
    EXPECT_FLOAT_EQ(start.b, 1.0f);  // 1.6 clamped
    EXPECT_FLOAT_EQ(start.a, 1.0f);
    EXPECT_EQ(end, (common::Color{0.2f, 0.1f, 0.9f, 1.0f}));
}

TEST(RewardParticles, MaterialFollowsTheRewardCategory) {
    play::SlotsAwardEffectParticle p;
    auto sprite = [](const char* name) { return std::make_shared<engine::Sprite>(name, nullptr, engine::SpriteRect{}); };
    p.coinMat = sprite("coin");
    p.dollarMat = sprite("dollar");
    p.ballMat = sprite("ball");
    for (const char* f : {"fruit1", "fruit2", "fruit3"}) p.fruitMats.push_back(sprite(f));
    EXPECT_EQ(p.MaterialFor(1)->Name(), "dollar");
    EXPECT_EQ(p.MaterialFor(2)->Name(), "coin");
    EXPECT_EQ(p.MaterialFor(1001)->Name(), "ball");
    // 2003 picks the third fruit, index 2 of fruitMats. With three fruits loaded, 2025 lies past
    // the end and gives null.
    EXPECT_EQ(p.MaterialFor(2003)->Name(), "fruit3");
    EXPECT_EQ(p.MaterialFor(2025), nullptr);  // no such material: keep the current one
    EXPECT_EQ(p.MaterialFor(1000), nullptr);
}

}  // namespace
