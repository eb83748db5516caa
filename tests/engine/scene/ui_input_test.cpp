#include "engine/input/input_script.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine_fixture.hpp"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::PointerEventKind;

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* cam = E().CreateObject("cam");
        cam->AddComponent<engine::Camera>()->SetOrthographicSize(9.6f);
        canvasObj = E().CreateObject("canvas");
        canvasObj->AddComponent<engine::Canvas>();
        // A full-screen backdrop under a 200 x 100 button at the centre.
        backdrop = MakeImage("backdrop", {0, 0}, {1, 1}, {0, 0});
        // Made after the backdrop under the same parent, so it lies on top and takes the ray
        // first. It covers screen x 440..640, y 910..1010.
        button = MakeImage("button", {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100})->AddComponent<engine::Button>();
        button->OnClick().Subscribe([this] { ++clicks; });
    }
    GameObject* MakeImage(const std::string& name, common::Vec2 amin, common::Vec2 amax, common::Vec2 size) {
        GameObject* o = E().CreateObject(name, canvasObj);
        auto* rect = o->AddComponent<engine::RectTransform>();
        rect->SetAnchors(amin, amax);
        rect->SetSizeDelta(size);
        o->AddComponent<engine::Image>();
        return o;
    }
    void Pointer(PointerEventKind kind, float x, float y) {
        E().Input().Queue({kind, {x, y}});
        Step();
    }
    GameObject* canvasObj = nullptr;
    GameObject* backdrop = nullptr;
    engine::Button* button = nullptr;
    int clicks = 0;
};

TEST_F(UiTest, RectTransformsLayOutFromAnchorsAndPivot) {
    Step();
    auto* rect = button->gameObject()->Rect();
    EXPECT_FLOAT_EQ(rect->Size().x, 200);
    auto* back = backdrop->Rect();
    EXPECT_FLOAT_EQ(back->Size().x, 1080);
    EXPECT_FLOAT_EQ(back->Size().y, 1920);
    // Bottom-left anchored child: its pivot sits at the parent's corner plus the offset.
    GameObject* corner = E().CreateObject("corner", backdrop);
    auto* cr = corner->AddComponent<engine::RectTransform>();
    cr->SetAnchors({0, 0}, {0, 0});
    cr->SetPivot({0, 0});
    cr->SetAnchoredPosition({10, 20});
    // The backdrop is 1080 x 1920 and its origin is its centre, so its bottom-left corner is at
    // (-540, -960). Adding the anchored offset (10, 20) gives (-530, -940).
    EXPECT_FLOAT_EQ(corner->LocalPosition().x, -540 + 10);
    EXPECT_FLOAT_EQ(corner->LocalPosition().y, -960 + 20);
    // The reverse direction: setting the local position must rewrite the anchored one, here -500 +
    // 540 = 40 and -900 + 960 = 60.
    corner->SetLocalPosition({-500, -900, 0});
    EXPECT_FLOAT_EQ(cr->AnchoredPosition().x, 40);
    EXPECT_FLOAT_EQ(cr->AnchoredPosition().y, 60);
}

// Sizes are kept between layout changes: every change anywhere above a
// rectangle must reach it, however deep, right away.
TEST_F(UiTest, KeptSizesFollowEveryChangeAbove) {
    Step();
    GameObject* panel = MakeImage("panel", {0, 0}, {1, 1}, {-80, -920});  // 1000 x 1000
    GameObject* column = E().CreateObject("column", panel);
    auto* cr = column->AddComponent<engine::RectTransform>();
    cr->SetAnchors({0, 0}, {0.5f, 1});
    cr->SetSizeDelta({0, 0});
    GameObject* leaf = E().CreateObject("leaf", column);
    auto* lr = leaf->AddComponent<engine::RectTransform>();
    lr->SetAnchors({0, 0}, {1, 0.5f});
    lr->SetSizeDelta({10, 0});
    // Until the Destroy near the end no frame is run between a change and the read, so a size that
    // was only refreshed once a frame would fail these checks.
    const auto size = [&] { return std::pair{lr->Size().x, lr->Size().y}; };
    // The panel is 1080 - 80 by 1920 - 920, the column takes half its width (500 x 1000), and the
    // leaf takes the column's full width plus 10 and half its height: 510 x 500.
    EXPECT_EQ(size(), (std::pair{510.0f, 500.0f}));
    EXPECT_EQ(size(), (std::pair{510.0f, 500.0f})) << "asked again";
    panel->Rect()->SetSizeDelta({-280, -1120});  // 800 x 800, two levels up
    EXPECT_EQ(size(), (std::pair{410.0f, 400.0f}));
    // The panel keeps its size delta, so it becomes 2160 - 280 = 1880 by 3840 - 1120 = 2720. The
    // column is then 940 wide and the leaf 950 x 1360.
    canvasObj->Rect()->SetRootSize({2160, 3840});  // the root itself
    EXPECT_EQ(size(), (std::pair{950.0f, 1360.0f}));
    cr->SetAnchors({0, 0}, {1, 1});
    EXPECT_EQ(size(), (std::pair{1890.0f, 1360.0f}));
    column->SetParent(button->gameObject(), false);  // 200 x 100
    EXPECT_EQ(size(), (std::pair{210.0f, 50.0f}));
    // A parent without a rectangle has no size; one added later has.
    GameObject* plain = E().CreateObject("plain");
    column->SetParent(plain, false);
    // The column falls to 0 x 0, which leaves the leaf only its own size delta of 10 x 0.
    EXPECT_EQ(size(), (std::pair{10.0f, 0.0f}));
    plain->AddComponent<engine::RectTransform>();  // 100 x 100 by default
    EXPECT_EQ(size(), (std::pair{110.0f, 50.0f}));
    engine::Destroy(plain->Rect());
    // Unlike the changes above, the removal is given a frame to take effect before the size is
    // read.
    Step();
    EXPECT_EQ(size(), (std::pair{10.0f, 0.0f}));
}

TEST_F(UiTest, PressAndReleaseOnAButtonClicksAndSelectsIt) {
    Step();
    Pointer(PointerEventKind::Down, 540, 960);
    EXPECT_EQ(engine::EventSystem::Current().CurrentSelected(), button->gameObject());
    Pointer(PointerEventKind::Up, 545, 962);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(engine::EventSystem::Current().CurrentSelected(), button->gameObject()) << "selection stays";
    // A press elsewhere clears the selection and clicks nothing.
    Pointer(PointerEventKind::Down, 100, 100);
    EXPECT_EQ(engine::EventSystem::Current().CurrentSelected(), nullptr);
    EXPECT_TRUE(engine::EventSystem::Current().IsPointerOverUI()) << "the backdrop takes the ray";
    Pointer(PointerEventKind::Up, 100, 100);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ReleaseAwayFromTheButtonDoesNotClick) {
    Step();
    Pointer(PointerEventKind::Down, 540, 960);
    Pointer(PointerEventKind::Move, 900, 300);
    Pointer(PointerEventKind::Up, 900, 300);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, GroupsAndStatesDecideWhatTheRayHits) {
    Step();
    button->SetInteractable(false);
    Pointer(PointerEventKind::Down, 540, 960);
    Pointer(PointerEventKind::Up, 540, 960);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(engine::EventSystem::Current().CurrentSelected(), nullptr);

    button->SetInteractable(true);
    auto* group = button->gameObject()->AddComponent<engine::CanvasGroup>();
    // The button stays on top but lets the ray through, so the backdrop below it is hit. The
    // setting is turned back on before the reorder, so that the second result comes from sibling
    // order alone.
    group->SetBlocksRaycasts(false);
    engine::Graphic* hit = engine::EventSystem::Current().RaycastUI(E(), {540, 960});
    EXPECT_EQ(hit ? hit->gameObject() : nullptr, backdrop);
    group->SetBlocksRaycasts(true);
    button->gameObject()->SetAsFirstSibling();  // now under the backdrop
    hit = engine::EventSystem::Current().RaycastUI(E(), {540, 960});
    EXPECT_EQ(hit ? hit->gameObject() : nullptr, backdrop);
}

TEST(InputScript, ParsesAndRejectsEntries) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {R"([{"frame":0,"touch":"down","x":1,"y":2},{"frame":3,"touch":"up","x":1,"y":2}])", true},
        {R"({"frame":0})", false},
        {R"([{"frame":0,"touch":"tap","x":1,"y":2}])", false},
        {R"([{"frame":-1,"touch":"down","x":1,"y":2}])", false},
        {R"([{"frame":0,"touch":"down","x":"1","y":2}])", false},
        {R"([{"frame":4,"key":"back"}])", true},
        {R"([{"frame":4,"key":"escape"}])", false},
        {R"([{"key":"back"}])", false},
        {R"([{"frame":-2,"key":"back"}])", false},
    };
    for (const auto& c : cases) {
        engine::InputScript script;
        std::string error;
        EXPECT_EQ(script.Parse(c.text, error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(InputScript, AKeyEntryPressesTheBackKeyInItsFrameOnly) {
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(R"([{"frame":2,"touch":"down","x":540,"y":960},{"frame":2,"key":"back"}])", error));
    engine::Input input;
    for (long long frame = 1; frame <= 3; ++frame) {
        script.Feed(frame, input, 540, 960);
        input.BeginFrame();
        EXPECT_EQ(input.KeyDown(engine::Key::Back), frame == 2) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(input.Position().x, 270);  // the touch beside it is scaled as ever
}

TEST(InputState, PressAndReleaseInOneFrameBothShowAndTheTouchFollows) {
    engine::Input input;
    input.Queue({PointerEventKind::Down, {10, 10}});
    input.Queue({PointerEventKind::Up, {10, 10}});
    input.Queue({PointerEventKind::Down, {20, 20}});
    // This frame takes the first press and its release together but stops before the second press.
    // A frame can report only one press, so taking all three events would lose one.
    input.BeginFrame();
    EXPECT_TRUE(input.ButtonDown());
    EXPECT_TRUE(input.ButtonUp());
    EXPECT_EQ(input.FirstTouch().phase, engine::TouchPhase::Began);
    input.BeginFrame();  // the second press waited for this frame
    EXPECT_TRUE(input.ButtonDown());
    EXPECT_FALSE(input.ButtonUp());
    input.Queue({PointerEventKind::Move, {30, 20}});
    input.BeginFrame();
    EXPECT_EQ(input.FirstTouch().phase, engine::TouchPhase::Moved);
    EXPECT_FLOAT_EQ(input.FirstTouch().deltaPosition.x, 10);
    input.BeginFrame();
    EXPECT_EQ(input.FirstTouch().phase, engine::TouchPhase::Stationary);
    // The ended touch still counts in the frame that reports its release, so code polling touches
    // can see the Ended phase. It is gone one frame later.
    input.Queue({PointerEventKind::Up, {30, 20}});
    input.BeginFrame();
    EXPECT_EQ(input.FirstTouch().phase, engine::TouchPhase::Ended);
    EXPECT_EQ(input.Touches(), 1);
    input.BeginFrame();
    EXPECT_EQ(input.Touches(), 0);
}

TEST_F(UiTest, ScreenAndWorldPointsRoundTripThroughTheCamera) {
    auto* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    const auto w = cam->ScreenToWorldPoint({540, 960});
    EXPECT_NEAR(w.x, 0, 1e-5);
    EXPECT_NEAR(w.y, 0, 1e-5);
    // Half the height is 9.6 units over 960 pixels, so 100 pixels make a unit and half the width
    // is 5.4. Screen y runs downward, so the top right pixel corner (1080, 0) maps to (5.4, 9.6).
    const auto top = cam->ScreenToWorldPoint({1080, 0});
    EXPECT_NEAR(top.x, 5.4f, 1e-4);
    EXPECT_NEAR(top.y, 9.6f, 1e-4);
    const auto s = cam->WorldToScreenPoint({5.4f, 9.6f, 0});
    EXPECT_NEAR(s.x, 1080, 1e-3);
    EXPECT_NEAR(s.y, 0, 1e-3);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

TEST_F(EngineTest, TheUiExampleAnswersTouchesLikeAPlayer) {
    ASSERT_TRUE(E().LoadScene("UiDemo"));
    Step();
    auto press = [this](engine::PointerEventKind kind, float x, float y) {
        E().Input().Queue({kind, {x, y}});
        Step();
    };
    press(engine::PointerEventKind::Down, 540, 1230);  // the button
    press(engine::PointerEventKind::Up, 540, 1230);
    auto* count = E().Find("UI/Panel/Count")->GetComponent<engine::Text>();
    EXPECT_EQ(count->GetText(), "Clicks: 1");
    press(engine::PointerEventKind::Down, 300, 1530);  // drag the slider to three quarters
    press(engine::PointerEventKind::Move, 700, 1530);
    press(engine::PointerEventKind::Up, 700, 1530);
    auto* slider = E().Find("UI/Panel/Slider")->GetComponent<engine::Slider>();
    EXPECT_NEAR(slider->Value(), 0.75f, 0.01f);
    EXPECT_EQ(E().Find("UI/Panel/Value")->GetComponent<engine::Text>()->GetText(), "75%");
    // The slider drives the scale as 0.5 + 1.5 x value, here 1.625. An error of 0.01 in the value
    // grows to 0.015 in the scale, hence the wider tolerance.
    EXPECT_NEAR(E().Find("Target")->LocalScale().x, 0.5f + 0.75f * 1.5f, 0.02f);
}

}  // namespace
}  // namespace enginetest
