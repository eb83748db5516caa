#include "engine/scene/object_tweens.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine_fixture.hpp"

#include <algorithm>

namespace enginetest {
namespace {

using engine::GameObject;

std::vector<std::string> Only(const std::string& suffix) {
    std::vector<std::string> out;
    for (const auto& c : Calls())
        if (c.size() >= suffix.size() && c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(c);
    return out;
}

TEST_F(EngineTest, LifecycleRunsAwakeEnableStartThenUpdatesInCreationOrder) {
    GameObject* a = E().CreateObject("a");
    GameObject* b = E().CreateObject("b");
    a->AddComponent<Probe>()->name = "A";  // Awake already ran with the default name
    b->AddComponent<Probe>()->name = "B";
    EXPECT_EQ(Calls(), (std::vector<std::string>{"probe.Awake", "probe.OnEnable", "probe.Awake", "probe.OnEnable"}));
    Calls().clear();
    Step();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate",
                                                 "B.LateUpdate"}));
}

// A component with only a late step (or none) is not asked for the other
// one again, and one with both keeps getting both.
struct LateOnly : engine::Component {
    int late = 0;
    void LateUpdate() override { ++late; }
};

TEST_F(EngineTest, ComponentsWithoutAStepOfTheirOwnAreNoLongerCalledForItAndTheRestAre) {
    GameObject* a = E().CreateObject("a");
    auto* probe = a->AddComponent<Probe>();
    probe->name = "P";
    auto* late = a->AddComponent<LateOnly>();
    Calls().clear();
    Step(3);
    EXPECT_EQ(late->late, 3);
    EXPECT_EQ(Calls().size(), 1u + 2 * 3);  // Start, then Update and LateUpdate each frame
    // Turned off and on again, it is still called for what it has.
    late->SetEnabled(false);
    Step();
    late->SetEnabled(true);
    Step(2);
    EXPECT_EQ(late->late, 5);
}

// Wakes an object from inside a frame: in its Start, or in its first Update.
struct Waker : engine::Component {
    GameObject* atStart = nullptr;
    GameObject* atUpdate = nullptr;
    void Start() override {
        if (atStart) atStart->SetActive(true);
    }
    void Update() override {
        if (atUpdate) atUpdate->SetActive(true);
        atUpdate = nullptr;
    }
};

// The frame looks for components to start only after something was added,
// enabled or activated, and keeps components that start late in creation
// order among those already running.
TEST_F(EngineTest, ComponentsStartWhenWokenAndThenStepInCreationOrder) {
    GameObject* a = E().CreateObject("a");
    a->SetActive(false);
    a->AddComponent<Probe>()->name = "A";
    GameObject* b = E().CreateObject("b");
    b->AddComponent<Probe>()->name = "B";
    auto* c = b->AddComponent<Probe>();
    c->name = "C";
    c->SetEnabled(false);
    GameObject* d = E().CreateObject("d");
    d->SetActive(false);
    d->AddComponent<Probe>()->name = "D";
    GameObject* e = E().CreateObject("e");
    e->SetActive(false);
    e->AddComponent<Probe>()->name = "E";
    auto* waker = E().CreateObject("waker")->AddComponent<Waker>();
    waker->atStart = d;  // started in the same pass, d's probe comes before the waker: next frame
    Calls().clear();
    Step(3);
    EXPECT_EQ(Only(".Start"), (std::vector<std::string>{"B.Start", "D.Start"}));
    Calls().clear();
    a->SetActive(true);
    c->SetEnabled(true);
    waker->atUpdate = e;  // woken during the updates: starts next frame
    Step();
    std::vector<std::string> steps;
    for (const auto& call : Calls())
        if (call.find("Start") != std::string::npos || call.find("Update") != std::string::npos) steps.push_back(call);
    EXPECT_EQ(steps, (std::vector<std::string>{"A.Start", "C.Start", "A.Update", "B.Update", "C.Update", "D.Update",
                                               "A.LateUpdate", "B.LateUpdate", "C.LateUpdate", "D.LateUpdate"}));
    Calls().clear();
    Step();
    EXPECT_EQ(Only(".Start"), (std::vector<std::string>{"E.Start"}));
    EXPECT_EQ(Only(".Update"), (std::vector<std::string>{"A.Update", "B.Update", "C.Update", "D.Update", "E.Update"}));
    // Turned off, on a deactivated object, or destroyed (after the frame it was destroyed in): no step.
    Calls().clear();
    c->SetEnabled(false);
    engine::Destroy(a);
    e->SetActive(false);
    Step(2);
    EXPECT_EQ(Only(".Update"), (std::vector<std::string>{"A.Update", "B.Update", "D.Update", "B.Update", "D.Update"}));
}

// A component that pauses its Update leaves the walk; resumed (even twice,
// or paused and resumed in one frame) it steps again from the next frame,
// in creation order, once per frame.
struct Napper : Probe {
    bool rest = false;
    void Update() override {
        Probe::Update();
        if (rest) PauseUpdate();
    }
};

TEST_F(EngineTest, PausedUpdatesResumeNextFrameInCreationOrder) {
    GameObject* o = E().CreateObject("o");
    auto* a = o->AddComponent<Napper>();
    a->name = "A";
    o->AddComponent<Probe>()->name = "B";
    auto* c = o->AddComponent<Napper>();
    c->name = "C";
    Step();
    a->rest = c->rest = true;
    Calls().clear();
    Step(3);
    EXPECT_EQ(Only(".Update"), (std::vector<std::string>{"A.Update", "B.Update", "C.Update", "B.Update", "B.Update"}));
    a->rest = c->rest = false;
    c->ResumeUpdate();
    a->ResumeUpdate();
    a->ResumeUpdate();
    Calls().clear();
    Step(2);
    EXPECT_EQ(Only(".Update"), (std::vector<std::string>{"A.Update", "B.Update", "C.Update", "A.Update", "B.Update",
                                                         "C.Update"}));
    // Paused and resumed before its turn: it keeps its place; paused, then
    // destroyed while waiting to rejoin: it is simply gone.
    a->PauseUpdate();
    a->ResumeUpdate();
    c->PauseUpdate();
    Calls().clear();
    Step();
    EXPECT_EQ(Only(".Update"), (std::vector<std::string>{"A.Update", "B.Update"}));
    c->ResumeUpdate();
    engine::Destroy(c);
    Calls().clear();
    Step(2);
    EXPECT_EQ(Only(".Update"), (std::vector<std::string>{"A.Update", "B.Update", "A.Update", "B.Update"}));
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* parent = E().CreateObject("parent");
    GameObject* child = E().CreateObject("child", parent);
    auto* probe = child->AddComponent<Probe>();
    probe->name = "C";
    engine::LifetimeToken life = child->Token();
    Step();
    Calls().clear();

    engine::Destroy(parent);
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_FALSE(life.expired()) << "still allocated until the frame ends";
    EXPECT_EQ(E().Find("parent"), nullptr);
    Step();
    EXPECT_TRUE(life.expired());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"C.Update", "C.LateUpdate", "C.OnDisable", "C.OnDestroy"}));
    EXPECT_TRUE(E().Roots().empty());
}

TEST_F(EngineTest, ObjectsDestroyedTogetherAreTornDownOnceAndTheRestKeepTheirOrder) {
    GameObject* board = E().CreateObject("board");
    std::vector<GameObject*> cells;
    for (int i = 0; i < 6; ++i) {
        cells.push_back(E().CreateObject("cell" + std::to_string(i), board));
        cells.back()->AddComponent<Probe>()->name = "P" + std::to_string(i);
    }
    GameObject* inner = E().CreateObject("inner", cells[4]);
    inner->AddComponent<Probe>()->name = "I";
    auto* lone = cells[5]->AddComponent<Probe>();
    lone->name = "L";
    Step();
    Calls().clear();

    // A child before its parent, a component of an object that also goes,
    // and objects in no particular order, all in one frame.
    engine::Destroy(inner);
    engine::Destroy(cells[3]);
    engine::Destroy(cells[4]);
    engine::Destroy(cells[1]);
    engine::Destroy(cells[5]->GetComponent<Probe>());
    Step();
    for (const char* gone : {"I", "P1", "P3", "P4", "P5"})
        EXPECT_EQ(std::count(Calls().begin(), Calls().end(), std::string(gone) + ".OnDestroy"), 1) << gone;
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "L.OnDestroy"), 0);
    std::vector<std::string> left;
    for (const auto& c : board->Children()) left.push_back(c->Name());
    EXPECT_EQ(left, (std::vector<std::string>{"cell0", "cell2", "cell5"}));
    Calls().clear();
    Step();
    EXPECT_EQ(Only(".Update"), (std::vector<std::string>{"P0.Update", "P2.Update", "L.Update"}));
}

TEST_F(EngineTest, DeactivationDisablesTheSubtreeAndReactivationEnablesIt) {
    GameObject* root = E().CreateObject("root");
    GameObject* child = E().CreateObject("child", root);
    child->AddComponent<Probe>()->name = "C";
    Calls().clear();
    root->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    Step();
    root->SetActive(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"C.OnDisable", "C.OnEnable"}));
}

TEST_F(EngineTest, ComponentsOnInactiveObjectsWakeOnFirstActivation) {
    GameObject* o = E().CreateObject("o");
    o->SetActive(false);
    o->AddComponent<Probe>();
    EXPECT_TRUE(Calls().empty());
    o->SetActive(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"probe.Awake", "probe.OnEnable"}));
}

TEST_F(EngineTest, TransformsComposeThroughParents) {
    GameObject* p = E().CreateObject("p");
    p->SetLocalPosition({2, 0, 1});
    p->SetLocalRotationZ(90);
    p->SetLocalScale(2);
    GameObject* c = E().CreateObject("c", p);
    c->SetLocalPosition({1, 0, 0.5f});
    const auto w = c->Position();
    EXPECT_NEAR(w.x, 2, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    EXPECT_NEAR(w.z, 1.5f, 1e-5);
    c->SetPosition({0, 0, 0});
    EXPECT_NEAR(c->Position().x, 0, 1e-5);
    EXPECT_NEAR(c->Position().y, 0, 1e-5);

    // Re-parenting keeps the world placement unless told otherwise.
    GameObject* q = E().CreateObject("q");
    q->SetLocalPosition({5, 5, 0});
    c->SetParent(q, true);
    EXPECT_NEAR(c->Position().x, 0, 1e-4);
    EXPECT_NEAR(c->RotationZ(), 90, 1e-3);
    EXPECT_NEAR(c->LossyScale().x, 2, 1e-4);
}

TEST_F(EngineTest, ChildPathsAndSiblingOrder) {
    GameObject* root = E().CreateObject("root");
    GameObject* a = E().CreateObject("a", root);
    GameObject* b = E().CreateObject("b", root);
    GameObject* c = E().CreateObject("c", a);
    EXPECT_EQ(root->Find("a/c"), c);
    EXPECT_EQ(E().Find("root/a/c"), c);
    EXPECT_EQ(root->Find("a/missing"), nullptr);
    EXPECT_EQ(b->SiblingIndex(), 1);
    b->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), b);
    a->SetSiblingIndex(0);
    EXPECT_EQ(root->GetChild(0), a);
    EXPECT_EQ(c->PathName(), "root/a/c");
}

TEST_F(EngineTest, TweensDieWithTheirObject) {
    GameObject* o = E().CreateObject("o");
    engine::TweenLocalMoveX(o, 10, 1);
    Step(30);
    EXPECT_GT(o->LocalPosition().x, 0);
    EXPECT_EQ(E().Tweens().ActiveCount(), 1u);
    engine::Destroy(o);
    Step(2);
    EXPECT_EQ(E().Tweens().ActiveCount(), 0u);
}

engine::Routine WaitAndRecord(float seconds) {
    Calls().push_back("begin");
    co_await engine::WaitForSeconds(seconds);
    Calls().push_back("after seconds");
    co_await engine::NextFrame();
    Calls().push_back("next frame");
    co_await engine::EndOfFrame();
    Calls().push_back("end of frame");
}

TEST_F(EngineTest, RoutinesRunWithTheFrameAndStopWithTheirObject) {
    GameObject* o = E().CreateObject("o");
    auto* p = o->AddComponent<Probe>();
    Step();
    Calls().clear();
    p->StartRoutine(WaitAndRecord(0.05f));  // three frames of 1/60 s
    Step(3);
    EXPECT_EQ(Only("seconds").size(), 0u);
    Step(1);
    EXPECT_EQ(Only("seconds").size(), 1u);
    Step(1);
    EXPECT_EQ(Only("end of frame").size(), 1u);

    Calls().clear();
    p->StartRoutine(WaitAndRecord(0.05f));
    o->SetActive(false);  // deactivating stops the object's routines
    o->SetActive(true);
    Step(10);
    EXPECT_TRUE(Only("seconds").empty());
}

TEST_F(EngineTest, TimedCallsDieWithTheirComponent) {
    GameObject* o = E().CreateObject("o");
    auto* p = o->AddComponent<Probe>();
    int calls = 0;
    p->Invoke(0.1f, [&calls] { ++calls; });
    engine::Destroy(o);
    Step(20);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

TEST_F(EngineTest, PlainNamesAreFoundAnywhereActivePathsOnlyFromTheRoots) {
    engine::GameObject* root = E().CreateObject("root");
    engine::GameObject* deep = E().CreateObject("VexelNative", E().CreateObject("mid", root));
    EXPECT_EQ(E().Find("VexelNative"), deep);
    EXPECT_EQ(E().Find("mid/VexelNative"), nullptr) << "a path starts at a root";
    EXPECT_EQ(E().Find("root/mid/VexelNative"), deep);
    root->SetActive(false);
    EXPECT_EQ(E().Find("VexelNative"), nullptr);
    EXPECT_EQ(E().Find("root/mid/VexelNative"), deep) << "paths find inactive objects";
}

}  // namespace
}  // namespace enginetest
