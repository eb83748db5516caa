// A headless engine for tests, with the test data folder as the first asset
// root, and a probe component that records its lifecycle calls.
#pragma once

#include "common/paths.hpp"
#include "engine/engine.hpp"
#include "engine/scene/component_registry.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/template.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace enginetest {

// A static local of an inline function is one object across the whole program, so probes and tests
// in different source files share this list. It outlives each engine.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// ReadFields never sets `name`, so probes log as "probe.Awake" and so on until code gives them
// different names.
class Probe : public engine::Component {
public:
    std::string name = "probe";
    float speed = 1;
    std::string label;
    engine::GameObject* target = nullptr;
    std::shared_ptr<const engine::Template> item;
    common::Color tint;
    common::Vec3 offset;
    // Keeps what `target` held when Awake ran, so a test can check that the reference was already
    // there, even if `target` changes later.
    engine::GameObject* targetAtAwake = nullptr;

    // Four of the reads pass the member's current value as the fallback; `target` and `item` have
    // none and take whatever the lookup returns.
    void ReadFields(const engine::Fields& f) override {
        speed = f.Float("speed", speed);
        label = f.String("label", label);
        target = f.Object("target");
        item = f.GetTemplate("item");
        tint = f.Color("tint", tint);
        offset = f.Vec3("offset", offset);
    }
    void Awake() override {
        targetAtAwake = target;
        Calls().push_back(name + ".Awake");
    }
    void OnEnable() override { Calls().push_back(name + ".OnEnable"); }
    void Start() override { Calls().push_back(name + ".Start"); }
    void Update() override { Calls().push_back(name + ".Update"); }
    void LateUpdate() override { Calls().push_back(name + ".LateUpdate"); }
    void OnDisable() override { Calls().push_back(name + ".OnDisable"); }
    void OnDestroy() override { Calls().push_back(name + ".OnDestroy"); }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        common::Paths::SetAssetRoots({std::string(VEXEL_TEST_DATA_DIR) + "/engine", VEXEL_GENERATED_ASSETS_DIR,
                                      VEXEL_ASSETS_DIR});
        // SetUp runs before each test, so the check avoids registering the name twice in one
        // process.
        if (!engine::ComponentRegistry::IsRegistered("Probe"))
            engine::ComponentRegistry::RegisterFactory("Probe", [] { return std::make_unique<Probe>(); });
        // Emptied before the engine is built, which drops calls left by the last test's teardown
        // but keeps those made during construction.
        Calls().clear();
        engine::EngineConfig config;
        config.headless = true;
        m_engine = std::make_unique<engine::Engine>(config);
    }
    void TearDown() override {
        // The engine goes first, so it is destroyed while the test roots are still set.
        m_engine.reset();
        common::Paths::SetAssetRoots({VEXEL_GENERATED_ASSETS_DIR, VEXEL_ASSETS_DIR});
    }
    engine::Engine& E() { return *m_engine; }
    // Passes a fixed time step rather than measured time: Step(30) advances 30 frames, half a
    // second in total.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) m_engine->Step(1.0f / 60);
    }
    std::unique_ptr<engine::Engine> m_engine;
};

}  // namespace enginetest
