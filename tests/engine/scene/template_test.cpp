/*
 * Checks how templates become live objects and how scenes replace one another. The template tests
 * instantiate a definition by path, from a live object or from a child template, then look at the
 * tree, at the fields its components read and at the recorded calls. The scene tests load by name
 * and check what remains after a change of scene, including a load asked for while another scene
 * is still waking. The record from Calls() shows which components woke and in what order.
 */
#include "common/log.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/layers.hpp"
#include "engine_fixture.hpp"

namespace enginetest {
namespace {

using engine::GameObject;

TEST_F(EngineTest, InstantiateBuildsTheTreeReadsFieldsThenWakes) {
    GameObject* holder = E().CreateObject("holder");
    GameObject* panel = E().Instantiate("Prefabs/Panel", holder);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Parent(), holder);
    EXPECT_EQ(panel->Name(), "Panel");

    auto* probe = panel->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->label, "main");
    GameObject* ring = panel->Find("root/ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(probe->target, ring);
    EXPECT_EQ(probe->targetAtAwake, ring) << "references resolve before Awake";
    ASSERT_NE(probe->item, nullptr);
    EXPECT_EQ(probe->item->Path(), "Prefabs/Item");
    EXPECT_FLOAT_EQ(probe->tint.r, 1);
    // An alpha byte of 128 becomes 128 / 255, about 0.502, so the tolerance is tight enough to
    // tell it from 0.5.
    EXPECT_NEAR(probe->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(probe->offset.z, 3);

    EXPECT_TRUE(ring->CompareTag("wall"));
    EXPECT_EQ(ring->Layer(), engine::Layers::kRayLayer);
    EXPECT_FLOAT_EQ(ring->LocalRotationZ(), 90);
    EXPECT_FLOAT_EQ(ring->LocalScale().y, 2);
    EXPECT_NEAR(ring->Position().x, 1, 1e-6);
}

TEST_F(EngineTest, NestedTemplatesTakeOverridesAndResolveTheirOwnPaths) {
    GameObject* panel = E().Instantiate("Prefabs/Panel");
    GameObject* item = panel->Find("renamedItem");
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->LocalPosition().y, 5);
    auto* probe = item->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_FLOAT_EQ(probe->speed, 7);
    EXPECT_EQ(probe->target, item->Find("inner")) << "paths start at the nested template's root";
}

TEST_F(EngineTest, InactiveChildrenOfATemplateDoNotWake) {
    GameObject* panel = E().Instantiate("Prefabs/Panel");
    GameObject* hidden = panel->Find("root/hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->ActiveInHierarchy());
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "probe.Awake"), 2) << "panel and item only";
    // Activation alone wakes the hidden probe: the count is read again with no frame in between
    // and must rise by one.
    hidden->SetActive(true);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "probe.Awake"), 3);
}

TEST_F(EngineTest, CopiesComeFromTheDefinitionAndChildTemplatesCanBeUsedAlone) {
    GameObject* panel = E().Instantiate("Prefabs/Panel");
    GameObject* copy = E().Instantiate(panel);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, panel);
    EXPECT_NE(copy->Find("root/ring"), nullptr);

    auto tmpl = engine::Resources::LoadTemplate("Prefabs/Panel");
    auto root = tmpl->Child("root");
    ASSERT_NE(root, nullptr);
    // The child template becomes the top of its own tree, so the path below starts at "ring" and
    // not at "root/ring".
    GameObject* made = E().Instantiate(root);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "root");
    EXPECT_NE(made->Find("ring"), nullptr);
}

TEST_F(EngineTest, BadDefinitionsAreLoggedAndSkipped) {
    std::vector<std::string> lines;
    // The sink writes into a local vector by reference, so it is removed before the first ASSERT,
    // which can leave the test early. Each message is copied into a string because a view does not
    // own its text.
    const int sink = common::Log::AddSink([&lines](common::LogLevel, std::string_view m) { lines.emplace_back(m); });
    GameObject* broken = E().Instantiate("Prefabs/Broken");
    EXPECT_EQ(E().Instantiate("Prefabs/Missing"), nullptr);
    common::Log::RemoveSink(sink);
    ASSERT_NE(broken, nullptr);
    auto* probe = broken->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_FLOAT_EQ(probe->speed, 1) << "a wrong type keeps the default";
    const auto has = [&lines](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&part](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("NoSuchComponent"));
    EXPECT_TRUE(has("speed"));
    EXPECT_TRUE(has("Prefabs/Missing"));
}

TEST_F(EngineTest, SceneLoadKeepsObjectsMarkedToSurvive) {
    ASSERT_TRUE(E().LoadScene("UiDemo"));
    GameObject* keeper = E().CreateObject("keeper");
    E().DontDestroyOnLoad(keeper);
    ASSERT_NE(E().Find("UI/Panel/Button"), nullptr);
    Step();
    ASSERT_TRUE(E().LoadScene("TweenDemo"));
    Step();
    EXPECT_EQ(E().Find("UI/Panel"), nullptr);
    EXPECT_NE(E().Find("Balls"), nullptr);
    EXPECT_EQ(E().Find("keeper"), keeper);
    EXPECT_EQ(E().SceneName(), "TweenDemo");
    EXPECT_FALSE(E().LoadScene("NoSuchScene"));
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Loads another scene from its Awake, the way a boot scene hands over to the game.
struct SceneLoaderProbe : engine::Component {
    std::string next;
    void ReadFields(const engine::Fields& f) override { next = f.String("next", next); }
    void Awake() override {
        // Recorded before the load is asked for, so its place in the record does not depend on
        // what the load does.
        Calls().push_back("loader.Awake");
        engine::Engine::Current().LoadScene(next);
    }
};

TEST_F(EngineTest, SceneLoadedFromAWakingSceneWaitsUntilThatSceneIsBuilt) {
    // The registry outlives a single test, so a repeated run in the same process would find the
    // name already registered.
    if (!engine::ComponentRegistry::IsRegistered("SceneLoaderProbe"))
        engine::ComponentRegistry::RegisterFactory("SceneLoaderProbe",
                                                   [] { return std::make_unique<SceneLoaderProbe>(); });
    ASSERT_TRUE(E().LoadScene("BootsNext"));
    // The boot scene's other objects woke before it was replaced.
    // Both scenes hold one probe: the boot scene's wakes first, then the loader
    // hands over, then the next scene's probe wakes.
    std::vector<std::string> awakes;
    for (const auto& call : Calls())
        if (call.find("Awake") != std::string::npos) awakes.push_back(call);
    // The loader asks for the next scene in the first entry, yet the boot scene's own probe still
    // wakes second; the third entry is the next scene's probe. No frame is stepped here, so the
    // held-back load finishes before the outer LoadScene returns.
    EXPECT_EQ(awakes, (std::vector<std::string>{"loader.Awake", "probe.Awake", "probe.Awake"}));
    EXPECT_EQ(E().SceneName(), "NextScene");
    EXPECT_NE(E().Find("Arrived"), nullptr);
}

}  // namespace
}  // namespace enginetest
