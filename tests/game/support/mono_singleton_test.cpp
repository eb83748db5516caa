/*
 * Checks that the singleton pointer follows the newest component and is cleared only when that
 * component itself goes, not when one it replaced does.
 */
#include "support/mono_singleton.hpp"

#include <gtest/gtest.h>

#include "engine/engine.hpp"

namespace {

class Board : public support::MonoSingleton<Board> {
public:
    int awakened = 0;
    Board* instanceAtAwake = nullptr;

protected:
    void OnAwake() override {
        ++awakened;
        // Captured inside the hook to prove that the instance is already set by the time OnAwake
        // runs.
        instanceAtAwake = Instance();
    }
};

TEST(MonoSingleton, TheNewestComponentIsTheInstanceUntilItIsGone) {
    engine::EngineConfig config;
    config.headless = true;
    engine::Engine engine(config);
    auto* first = engine.CreateObject("a")->AddComponent<Board>();
    EXPECT_EQ(Board::Instance(), first);
    EXPECT_EQ(first->awakened, 1);
    EXPECT_EQ(first->instanceAtAwake, first) << "recorded before OnAwake runs";

    auto* second = engine.CreateObject("b")->AddComponent<Board>();
    EXPECT_EQ(Board::Instance(), second);
    // Destruction is only queued here; the following Step carries it out, so the check must come
    // after it.
    engine.QueueDestroy(first->gameObject());
    engine.Step(1.0f / 60);
    EXPECT_EQ(Board::Instance(), second) << "the replaced one does not clear it";
    engine.QueueDestroy(second->gameObject());
    engine.Step(1.0f / 60);
    EXPECT_EQ(Board::Instance(), nullptr);
}

}  // namespace
