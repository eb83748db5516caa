/*
 * Drives a scroll view with queued pointer and wheel events and checks how far it scrolls, when a
 * press counts as a click and what it clips. The fixture builds a camera, a canvas, a backdrop and
 * the view; most tests then add rows with MakeRows, feed events through Pointer, Drag or Wheel,
 * and read the offset, the click counts or rendered pixels. Those helpers run a frame after each
 * event, so the number of moves sets the speed of a drag. Screen y grows downward and canvas y
 * upward, so dragging up the screen raises the offset.
 */
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/software_canvas.hpp"
#include "engine/resources/sprite.hpp"
#include "engine/resources/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask_2d.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine_fixture.hpp"

#include <vector>

namespace enginetest {
namespace {

using engine::GameObject;
using engine::PointerEventKind;

constexpr common::Color kBackdrop{0, 0, 1, 1};
constexpr common::Color kEven{1, 0, 0, 1};
constexpr common::Color kOdd{0, 1, 0, 1};

std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }

// A 400 x 400 list at the centre of the screen (screen x 340..740, y
// 760..1160) over a full-screen backdrop; rows are 400 x 100 buttons, the
// first `gap` units under the top, so row i spans screen y
// 760 + gap + 100 i .. +100 at rest. A canvas unit is a screen pixel.
class ScrollViewTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* cam = E().CreateObject("cam");
        cam->SetLocalPosition({0, 0, -10});
        auto* camera = cam->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(9.6f);
        camera->SetBackgroundColor(common::Color::Black());
        canvasObj = E().CreateObject("canvas");
        canvasObj->AddComponent<engine::Canvas>()->SetPlaneDistance(5);
        GameObject* back = MakeUi("backdrop", canvasObj, {0, 0}, {1, 1}, {0, 0});
        back->AddComponent<engine::Image>()->SetColor(kBackdrop);
        GameObject* viewObj = MakeUi("view", canvasObj, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
        view = viewObj->AddComponent<engine::ScrollView>();
        // The content is stretched over the view with no extra size, so its own rectangle stays
        // 400 x 400 however many rows it holds. The scroll range the tests expect therefore
        // depends on where the rows lie, not on the content's size.
        content = MakeUi("content", viewObj, {0, 0}, {1, 1}, {0, 0});
        view->SetContent(content);
    }
    // With equal anchors `size` is the rectangle's own size. With anchors apart it is added to the
    // stretch between them, so (0,0)..(1,1) with size 0 fills the parent.
    GameObject* MakeUi(const std::string& name, GameObject* parent, common::Vec2 amin, common::Vec2 amax,
                       common::Vec2 size) {
        GameObject* o = E().CreateObject(name, parent);
        auto* rect = o->AddComponent<engine::RectTransform>();
        rect->SetAnchors(amin, amax);
        rect->SetSizeDelta(size);
        return o;
    }
    void MakeRows(int count, float gap = 0) {
        // Sized before a row can be clicked, because the handlers below index into it. `rows` is
        // only appended to, so a caller that builds a second list must empty it first.
        clicks.assign(count, 0);
        for (int i = 0; i < count; ++i) {
            GameObject* row = MakeUi("row" + std::to_string(i), content, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100});
            // Row centres count from the middle of the 400 high content: without a gap row 0 sits
            // at +150 and reaches from 100 to 200, flush with the top, and row 3 sits at -150.
            row->Rect()->SetAnchoredPosition({0, 150 - gap - 100.0f * i});
            row->AddComponent<engine::Image>()->SetColor(i % 2 ? kOdd : kEven);
            auto* button = row->AddComponent<engine::Button>();
            button->OnClick().Subscribe([this, i] { ++clicks[i]; });
            rows.push_back(button);
        }
        Step();
    }
    void Pointer(PointerEventKind kind, float x, float y) {
        E().Input().Queue({kind, {x, y}});
        Step();
    }
    // A press at `fromY`, moved to `toY` over `frames` frames, then released
    // (after `hold` still frames).
    void Drag(float fromY, float toY, int frames, int hold = 0) {
        Pointer(PointerEventKind::Down, 540, fromY);
        // Evenly spaced moves that end on `toY`: 1150 to 850 in 3 frames gives 1050, 950, 850.
        // Fewer frames make a faster drag.
        for (int i = 1; i <= frames; ++i) Pointer(PointerEventKind::Move, 540, fromY + (toY - fromY) * i / frames);
        Step(hold);
        Pointer(PointerEventKind::Up, 540, toY);
    }
    // The event carries only a default position, so a test first moves the pointer to where the
    // wheel should act.
    void Wheel(float notches) {
        E().Input().Queue({PointerEventKind::Wheel, {}, notches});
        Step();
    }
    int TotalClicks() const {
        int n = 0;
        for (int c : clicks) n += c;
        return n;
    }
    // The request has to come before the step that draws the frame. Each call also moves the scene
    // on by a frame.
    const engine::SoftwareCanvas& Render() {
        E().RequestRender();
        Step();
        return *E().LastFrame();
    }

    GameObject* canvasObj = nullptr;
    engine::ScrollView* view = nullptr;
    GameObject* content = nullptr;
    std::vector<engine::Button*> rows;
    std::vector<int> clicks;
};

TEST_F(ScrollViewTest, TheListMovesAsFarAsLeavesTheTopGapUnderItsLastRow) {
    struct Case {
        int rows;
        float gap;
        float maxOffset;
    };
    // The range is the rows' height with the gap at both ends, less the view's 400, and not below
    // 0. Ten rows with gap 10 give 10 + 1000 + 10 - 400 = 620; three rows give 300 - 400, which is
    // held at 0.
    for (const Case c : {Case{3, 0, 0}, Case{4, 0, 0}, Case{5, 0, 100}, Case{10, 0, 600}, Case{10, 10, 620}}) {
        for (engine::Button* row : rows) engine::Destroy(row->gameObject());
        rows.clear();
        Step();
        MakeRows(c.rows, c.gap);
        EXPECT_FLOAT_EQ(view->MaxOffset(), c.maxOffset) << c.rows << " rows, gap " << c.gap;
    }
}

TEST_F(ScrollViewTest, ADragMovesTheListAndSpringsBackFromBothEnds) {
    MakeRows(10);
    // Up by 200 pixels: the first kTapSlop of it only tells a drag from a tap.
    Drag(1100, 900, 10, 30);
    EXPECT_NEAR(view->Offset(), 200 - engine::ScrollView::kTapSlop, 0.5f);
    EXPECT_NEAR(content->Rect()->AnchoredPosition().y, view->Offset(), 0.01f) << "the content moved with it";
    Step(60);
    EXPECT_NEAR(view->Offset(), 200 - engine::ScrollView::kTapSlop, 2) << "a drag that stopped does not glide";

    // Pulled down far past the top: it gives way less and less, then returns.
    Pointer(PointerEventKind::Down, 540, 800);
    // 1200 pixels of pull from an offset below 200: one-to-one movement would end near -1000, far
    // beyond the -400 checked below.
    for (int i = 1; i <= 20; ++i) Pointer(PointerEventKind::Move, 540, 800 + 60.0f * i);
    EXPECT_LT(view->Offset(), 0);
    EXPECT_GT(view->Offset(), -400) << "never more than the view's height past the end";
    Pointer(PointerEventKind::Up, 540, 2000);
    Step(60);
    EXPECT_FLOAT_EQ(view->Offset(), 0);
    EXPECT_FALSE(view->IsMoving());

    view->SetOffset(600);
    Drag(1100, 300, 10);
    EXPECT_GT(view->Offset(), 600);
    Step(60);
    EXPECT_FLOAT_EQ(view->Offset(), 600);
    view->SetOffset(5000);
    EXPECT_FLOAT_EQ(view->Offset(), 600) << "set offsets are clamped too";
}

TEST_F(ScrollViewTest, AFlickGlidesOnSlowingDownAndStopsInsideTheEnds) {
    MakeRows(30);  // room to glide: 2,600 units
    Drag(1150, 850, 3);  // 300 pixels in three frames, released moving
    const float released = view->Offset();
    Step(10);
    const float early = view->Offset();
    EXPECT_GT(early, released + 100) << "it carries on after the release";
    Step(10);
    EXPECT_LT(view->Offset() - early, early - released) << "and slows down";
    Step(600);
    EXPECT_FALSE(view->IsMoving());
    EXPECT_LE(view->Offset(), view->MaxOffset());

    // A flick toward the end it is near overshoots a little, then settles on it.
    view->SetOffset(view->MaxOffset() - 50);
    Drag(1150, 850, 3);
    Step(600);
    EXPECT_FLOAT_EQ(view->Offset(), view->MaxOffset());
}

TEST_F(ScrollViewTest, APressThatScrollsIsNotATapButAStillPressIs) {
    MakeRows(10);
    // Pressed on row 1, dragged away and back, released where it began.
    Pointer(PointerEventKind::Down, 540, 910);
    // The path goes 110 pixels up and returns to its start, so press and release lie on the same
    // row. Only the movement in between can rule out the click.
    for (float y : {880.0f, 840.0f, 800.0f, 850.0f, 910.0f}) Pointer(PointerEventKind::Move, 540, y);
    Pointer(PointerEventKind::Up, 540, 910);
    EXPECT_EQ(TotalClicks(), 0);
    EXPECT_EQ(rows[1]->TargetGraphic()->DrawColor(), kOdd) << "the row shows no pressed tint";

    // A tap with a small wobble clicks the row under it, wherever the list is.
    struct Case {
        float offset;
        float y;
        int row;
    };
    // The row is (y - 760 + offset) / 100 rounded down: 950 at offset 250 gives 440, so row 4. The
    // release 10 pixels higher gives 430, still row 4.
    for (const Case c : {Case{0, 910, 1}, Case{250, 950, 4}, Case{600, 1150, 9}}) {
        view->SetOffset(c.offset);
        Step();
        clicks.assign(clicks.size(), 0);
        Pointer(PointerEventKind::Down, 540, c.y);
        Pointer(PointerEventKind::Move, 548, c.y - 10);
        Pointer(PointerEventKind::Up, 548, c.y - 10);
        EXPECT_EQ(clicks[c.row], 1) << "offset " << c.offset;
        EXPECT_EQ(TotalClicks(), 1);
        EXPECT_FLOAT_EQ(view->Offset(), c.offset) << "a tap does not scroll";
    }
}

TEST_F(ScrollViewTest, ContentThatFitsStaysStillAndItsButtonsWorkAsAnywhere) {
    MakeRows(3);
    Drag(1100, 800, 10);
    EXPECT_FLOAT_EQ(view->Offset(), 0);
    EXPECT_FLOAT_EQ(content->Rect()->AnchoredPosition().y, 0);
    Pointer(PointerEventKind::Move, 540, 960);
    Wheel(-3);
    Step(30);
    EXPECT_FLOAT_EQ(view->Offset(), 0);
    // Nothing to scroll, so a sloppy press on a row still clicks it.
    clicks.assign(clicks.size(), 0);
    Pointer(PointerEventKind::Down, 540, 800);
    Pointer(PointerEventKind::Move, 540, 840);
    Pointer(PointerEventKind::Up, 540, 840);
    EXPECT_EQ(clicks[0], 1);
}

TEST_F(ScrollViewTest, TheWheelScrollsByStepsWithinTheEnds) {
    MakeRows(10);
    Pointer(PointerEventKind::Move, 540, 960);
    Wheel(-1);  // toward the user: further down the list
    Step(30);
    EXPECT_FLOAT_EQ(view->Offset(), engine::ScrollView::kWheelStep);
    Wheel(-10);
    Step(30);
    EXPECT_FLOAT_EQ(view->Offset(), 600);
    Wheel(20);
    Step(30);
    EXPECT_FLOAT_EQ(view->Offset(), 0);
    // The wheel turns only the list under the pointer.
    Pointer(PointerEventKind::Move, 100, 100);
    Wheel(-1);
    Step(30);
    EXPECT_FLOAT_EQ(view->Offset(), 0);
}

TEST_F(ScrollViewTest, RowsOutsideTheViewAreNeitherDrawnNorTouched) {
    MakeRows(10);
    view->SetOffset(50);  // row 0 half above the top, row 4 half below the bottom
    const auto& frame = Render();
    auto at = [&](int y) { return Rgb(frame.Pixel(540, y)); };
    EXPECT_EQ(at(755), 0x0000FFu) << "above the view: the backdrop, not row 0";
    EXPECT_EQ(at(765), 0xFF0000u) << "row 0's lower half";
    EXPECT_EQ(at(1155), 0xFF0000u) << "row 4's upper half";
    EXPECT_EQ(at(1165), 0x0000FFu) << "below the view";
    EXPECT_EQ(at(1500), 0x0000FFu) << "rows further down draw nothing";
    EXPECT_EQ(Rgb(frame.Pixel(335, 900)), 0x0000FFu) << "the view's sides clip too";

    // At offset 50 row 4 spans 1110..1210 and the view ends at 1160. Presses at 1200 and 1150 both
    // fall within that row's rectangle, the first outside the view and the second inside it.
    Pointer(PointerEventKind::Down, 540, 1200);  // row 5 lies here, outside the view
    Pointer(PointerEventKind::Up, 540, 1200);
    EXPECT_EQ(TotalClicks(), 0);
    Pointer(PointerEventKind::Down, 540, 1150);
    Pointer(PointerEventKind::Up, 540, 1150);
    EXPECT_EQ(clicks[4], 1) << "the part of a row inside the view takes touches";
}

TEST_F(ScrollViewTest, AMaskCutsAnImageWithoutMovingATexel) {
    // A 64 x 64 texture of distinct texels, drawn 3x over 192 x 192 units.
    std::vector<std::uint8_t> rgba(64 * 64 * 4);
    // Green holds the texel's row and blue its column, so a shift by a single texel changes the
    // colour: i = 65 is row 1, column 1, with both at 4.
    for (int i = 0; i < 64 * 64; ++i) {
        rgba[i * 4] = static_cast<std::uint8_t>(i * 7);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(i / 64 * 4);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(i % 64 * 4);
        rgba[i * 4 + 3] = 255;
    }
    auto texture = engine::Texture::FromRgba(64, 64, rgba.data(), 64 * 4);
    GameObject* holder = MakeUi("holder", canvasObj, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
    GameObject* picture = MakeUi("picture", holder, {0.5f, 0.5f}, {0.5f, 0.5f}, {192, 192});
    // The fractional offset puts the picture at x 474.5..666.5, y 884.25..1076.25. Texel edges
    // then miss the pixel grid, while the picture still covers the whole mask.
    picture->Rect()->SetAnchoredPosition({30.5f, -20.25f});
    picture->AddComponent<engine::Image>()->SetSprite(
        std::make_shared<engine::Sprite>("pattern", texture, engine::SpriteRect{0, 0, 64, 64}));
    view->gameObject()->SetActive(false);
    const std::vector<std::uint32_t> whole(Render().Pixels().begin(), Render().Pixels().end());

    holder->AddComponent<engine::RectMask2D>();  // screen x 490..590, y 910..1010
    const auto& cut = Render();
    int inside = 0;
    // The scanned area is larger than the picture, so texels left outside the mask are caught as
    // well as shifted ones inside it.
    for (int y = 800; y < 1120; ++y)
        for (int x = 400; x < 700; ++x) {
            const bool in = x >= 490 && x < 590 && y >= 910 && y < 1010;
            const std::uint32_t expected = in ? whole[static_cast<std::size_t>(y) * 1080 + x] : 0xFF0000FFu;
            ASSERT_EQ(cut.Pixel(x, y), expected) << x << ", " << y;
            inside += in && Rgb(expected) != 0x0000FFu;
        }
    EXPECT_GT(inside, 8000) << "the picture covers most of the mask";
}

}  // namespace
}  // namespace enginetest
