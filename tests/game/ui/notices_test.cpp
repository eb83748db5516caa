/*
 * Tests the toasts, the loading ring and the loading panel through the commands sent to UIManager,
 * after a full start of the UI. Each test sends a command, moves time with Step or StepSeconds and
 * reads the panels held by the notice module. Toasts are reused through a pool, which makes it
 * matter when one counts as idle. The ring blocks play through UIManager's control mask depth,
 * while the loading panel leaves that depth alone.
 */
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "ui/global_loading_panel.hpp"
#include "ui/global_notice_panel.hpp"
#include "ui/global_notice_pool.hpp"
#include "ui/loading_panel.hpp"
#include "ui/notice_item.hpp"
#include "ui/text_getter.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui_fixture.hpp"

namespace uitest {
namespace {

using ui::UICommands;
using ui::UIManager;

class NoticeTest : public UITest {
protected:
    // The panel can only be read after Boot, which brings up the UI manager and its notice module.
    void SetUp() override {
        UITest::SetUp();
        Boot();
        Step();
        panel = UIManager::Instance()->noticeModul->globalNotice;
        ASSERT_NE(panel, nullptr);
    }
    void Notice(const std::string& text) { UIManager::CallUICmd(UICommands::ShowNotice, {text}); }
    // Gathered anew from the notice parent on each call, so a list taken earlier does not include
    // toasts made later.
    std::vector<ui::NoticeItem*> Items() const {
        std::vector<ui::NoticeItem*> items;
        panel->NoticeParent()->GetComponentsInChildren<ui::NoticeItem>(items, true);
        return items;
    }
    ui::GlobalNoticePanel* panel = nullptr;
};

TEST_F(NoticeTest, AToastRisesStaysASecondAndLeavesAfterOnePointSixSeconds) {
    Notice("Connection problem");
    ASSERT_EQ(Items().size(), 1u);
    ui::NoticeItem* item = Items()[0];
    // The offset is the length of one move: the toast starts at -192, rests at 0 and leaves
    // upwards. At 0.15 s it should be half way in, near -96 with an alpha of about 0.5.
    const float offset = item->OffsetY();
    EXPECT_FLOAT_EQ(offset, 192);
    EXPECT_EQ(item->NoticeText()->GetText(), "Connection problem");
    EXPECT_FLOAT_EQ(item->gameObject()->LocalPosition().y, -offset);

    StepSeconds(0.15f);
    EXPECT_NEAR(item->Group()->Alpha(), 0.5f, 0.07f);
    EXPECT_NEAR(item->gameObject()->LocalPosition().y, -offset / 2, 15);
    StepSeconds(0.25f);  // 0.4 s: in place
    EXPECT_FLOAT_EQ(item->Group()->Alpha(), 1);
    EXPECT_NEAR(item->gameObject()->LocalPosition().y, 0, 1e-3);
    StepSeconds(0.9f);  // 1.3 s: still resting
    EXPECT_FLOAT_EQ(item->Group()->Alpha(), 1);
    StepSeconds(0.15f);  // 1.45 s: half way out, above its place
    EXPECT_NEAR(item->gameObject()->LocalPosition().y, offset / 2, 15);
    EXPECT_TRUE(item->gameObject()->ActiveSelf());
    // A toast that is still fading is not idle, so the pool must not be able to hand it out yet.
    EXPECT_TRUE(panel->Pool()->PoolList().empty());
    StepSeconds(0.2f);  // 1.65 s: gone and back in the pool
    EXPECT_FALSE(item->gameObject()->ActiveSelf());
    ASSERT_EQ(panel->Pool()->PoolList().size(), 1u);

    Notice("again");
    EXPECT_EQ(panel->Pool()->CreatedCount(), 1u) << "the idle toast is reused";
    EXPECT_TRUE(item->gameObject()->ActiveSelf());
    EXPECT_EQ(item->NoticeText()->GetText(), "again");
    // A reused toast starts over with alpha 0 at -offset, and not from above its place, where the
    // last run left it.
    EXPECT_FLOAT_EQ(item->Group()->Alpha(), 0);
    EXPECT_FLOAT_EQ(item->gameObject()->LocalPosition().y, -offset);
}

TEST_F(NoticeTest, TwoNoticesInOneFrameShowTwoToastsInOnePlaceNewestOnTop) {
    Notice("first");
    Notice("second");
    auto items = Items();
    // The first toast is busy when the second notice arrives in the same frame, so a second one is
    // made instead of the first being overwritten.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->NoticeText()->GetText(), "second");
    EXPECT_GT(items[1]->gameObject()->SiblingIndex(), items[0]->gameObject()->SiblingIndex());
    StepSeconds(0.5f);
    // Exact equality is fair here: both toasts began in the same frame and went through the same
    // steps.
    EXPECT_EQ(items[0]->gameObject()->LocalPosition().y, items[1]->gameObject()->LocalPosition().y);
    EXPECT_FLOAT_EQ(items[0]->Group()->Alpha(), 1);
    EXPECT_FLOAT_EQ(items[1]->Group()->Alpha(), 1);
}

TEST_F(NoticeTest, ANoticeDuringAFadeOutTakesANewToast) {
    Notice("first");
    ui::NoticeItem* first = Items()[0];
    // 1.45 s falls into the first toast's way out. It is still busy at 1.55 s and idle at 1.65 s,
    // past its end at 1.6 s, which is what the two short steps below tell apart.
    StepSeconds(1.45f);
    Notice("second");
    EXPECT_EQ(panel->Pool()->CreatedCount(), 2u);
    StepSeconds(0.1f);
    EXPECT_TRUE(panel->Pool()->PoolList().empty());
    StepSeconds(0.1f);
    ASSERT_EQ(panel->Pool()->PoolList().size(), 1u);
    EXPECT_EQ(panel->Pool()->PoolList()[0], first);
    // The pool takes the oldest idle toast first and shows the newest last.
    Notice("third");
    EXPECT_EQ(first->NoticeText()->GetText(), "third");
    // Reuse also moves the toast to the last child index; otherwise it could lie behind the second
    // one, which is still showing.
    EXPECT_EQ(first->gameObject()->SiblingIndex(), static_cast<int>(panel->NoticeParent()->ChildCount()) - 1);
}

TEST_F(NoticeTest, ANoticeWithoutATextShowsAnEmptyToast) {
    // An argument of the wrong type and no argument at all are treated alike: the toast still
    // appears, with an empty text.
    UIManager::CallUICmd(UICommands::ShowNotice, {42});
    UIManager::CallUICmd(UICommands::ShowNotice);
    ASSERT_EQ(Items().size(), 2u);
    EXPECT_EQ(Items()[0]->NoticeText()->GetText(), "");
}

TEST(NoticeItemFont, ScalesWithTheLargerScreenRatio) {
    // The size is 110 times the larger of width / 1080 and height / 1920. A width of 540 gives 0.5
    // but the height gives 1, so the result stays 110; a width of 2160 gives 2 and so 220.
    EXPECT_FLOAT_EQ(ui::NoticeItem::CalcFontSize(1080, 1920), 110);
    EXPECT_FLOAT_EQ(ui::NoticeItem::CalcFontSize(540, 1920), 110);
    EXPECT_FLOAT_EQ(ui::NoticeItem::CalcFontSize(2160, 1920), 220);
}

// --- loading ring

class LoadingTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Boot();
        ring = UIManager::Instance()->noticeModul->globalLoadingRing;
        loading = UIManager::Instance()->noticeModul->loadingPanel;
        ASSERT_TRUE(ring && loading);
        // The first frame opens the loading panel by itself, so it is passed here and does not
        // fall into the middle of a test.
        Step();
    }
    void Progress(ui::UIArgs args) { UIManager::CallUICmd(UICommands::LoadingProgress, args); }
    float Bar() const { return loading->Bar()->Value(); }
    ui::GlobalLoadingPanel* ring = nullptr;
    ui::LoadingPanel* loading = nullptr;
};

TEST_F(LoadingTest, GlobalLoadingFalseWithoutTrueClosesAndPopsNothing) {
    EXPECT_FALSE(ring->gameObject()->ActiveSelf());
    EXPECT_TRUE(ring->MaskControl());
    // Closing a ring that was never opened must not pop what another panel pushed: the depth stays
    // 0 and the log line about a pop does not appear.
    UIManager::CallUICmd(UICommands::GlobalLoading, {false});
    EXPECT_EQ(UIManager::ControlMaskDepth(), 0u);
    EXPECT_EQ(CountLogged("有界面要出栈"), 0);
    EXPECT_FALSE(ring->gameObject()->ActiveSelf());
}

TEST_F(LoadingTest, TheRingBlocksPlayAndSpinsOnceASecondUntilClosed) {
    UIManager::CallUICmd(UICommands::GlobalLoading, {true});
    EXPECT_TRUE(ring->gameObject()->ActiveSelf());
    EXPECT_TRUE(MaskControl());
    EXPECT_EQ(UIManager::ControlMaskDepth(), 1u);
    engine::GameObject* img = ring->Ring()->gameObject();
    StepSeconds(0.25f);
    // One turn a second with a falling angle: 0.25 s gives -90, and a further second adds -360 to
    // make -450. The 7 degrees of tolerance are about 0.02 s of turning.
    EXPECT_NEAR(img->LocalRotationZ(), -90, 7);
    StepSeconds(1.0f);
    EXPECT_NEAR(img->LocalRotationZ(), -450, 7) << "turns keep adding up";

    // The ring is already open, so this is a second open. The single close after it has to undo
    // both, or play would stay blocked.
    UIManager::CallUICmd(UICommands::GlobalLoading, {true});
    UIManager::CallUICmd(UICommands::GlobalLoading, {false});
    EXPECT_EQ(UIManager::ControlMaskDepth(), 0u) << "one close pops every counted open";
    EXPECT_FALSE(MaskControl());
    EXPECT_FALSE(ring->Spinning());
    EXPECT_FALSE(ring->gameObject()->ActiveSelf());
    const float stopped = img->LocalRotationZ();
    // Half a second would add another 180 degrees if the ring were still turning while hidden.
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(img->LocalRotationZ(), stopped);
}

TEST_F(LoadingTest, AWronglyTypedArgumentIsLoggedWithTheCommandAndIgnored) {
    UIManager::CallUICmd(UICommands::GlobalLoading, {std::string("yes")});
    EXPECT_FALSE(ring->gameObject()->ActiveSelf());
    EXPECT_TRUE(Logged("GlobalLoading", common::LogLevel::Error) || Logged("GlobalLoading", common::LogLevel::Warning));
    // The duration is valid but the target is not a number, so the whole command is dropped and
    // the bar does not move.
    Progress({std::string("half"), 1.0f});
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(Bar(), 0);
}

// --- loading panel

TEST(LoadingProgressText, OneDecimalOnlyWhenNeeded) {
    // The percentage is rounded to one decimal and a trailing ".0" is dropped. So 0.9999 is 99.99,
    // rounds to 100.0 and reads "100%", and 0.0101 is 1.01, rounds to 1.0 and reads "1%".
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0%"}, {0.5f, "50%"}, {0.705f, "70.5%"}, {1.0f, "100%"}, {0.123f, "12.3%"},
        {0.9999f, "100%"}, {0.0004f, "0%"}, {0.3333f, "33.3%"}, {0.0101f, "1%"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(ui::LoadingPanel::ProgressText(value), text) << value;
}

TEST_F(LoadingTest, ThePanelIsUpFromStartUpWithItsTipHiddenAndTheBarAtZero) {
    EXPECT_TRUE(loading->gameObject()->ActiveInHierarchy());
    EXPECT_EQ(loading->BarText()->GetText(), "0%");
    engine::GameObject* tip = loading->gameObject()->Find("root/tipText");
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->ActiveSelf());
    EXPECT_EQ(tip->GetComponent<engine::Text>()->GetText(), ui::TextGetter::Get(33001));
    EXPECT_TRUE(Logged("LoadingPanel init", common::LogLevel::Info));
    EXPECT_FALSE(loading->MaskControl());

    UIManager::CallUICmd(UICommands::LoadingPanelClose);
    EXPECT_FALSE(loading->gameObject()->ActiveSelf());
    UIManager::CallUICmd(UICommands::LoadingPanelOpen);
    EXPECT_TRUE(loading->gameObject()->ActiveSelf());
    // Opening this panel does not count towards the control mask, in line with its MaskControl
    // being false.
    EXPECT_EQ(UIManager::ControlMaskDepth(), 0u);
}

TEST_F(LoadingTest, ANewProgressReplacesTheRunningOneFromWhereTheBarIs) {
    // The arguments are the target and the seconds to get there: 0.8 over 6 s puts the bar at 0.4
    // after 3 s.
    Progress({0.8f, 6.0f});
    StepSeconds(3.0f);
    EXPECT_NEAR(Bar(), 0.4f, 0.01f);
    EXPECT_EQ(loading->BarText()->GetText(), ui::LoadingPanel::ProgressText(Bar()));
    Progress({1.0f, 0.3f});
    StepSeconds(0.15f);
    // The new run goes from 0.4 to 1, so half its time gives 0.4 + 0.6 / 2 = 0.7. A restart from
    // zero would give 0.5.
    EXPECT_NEAR(Bar(), 0.7f, 0.03f);
    StepSeconds(0.2f);
    EXPECT_FLOAT_EQ(Bar(), 1);
    EXPECT_EQ(loading->BarText()->GetText(), "100%");
    // This goes past the 6 s of the first run, which would have pulled the bar back to 0.8 had it
    // survived.
    StepSeconds(4.0f);
    EXPECT_FLOAT_EQ(Bar(), 1) << "the first animation is gone";
    auto* fill = loading->gameObject()->Find("root/Slider/Fill")->GetComponent<engine::Image>();
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1);
}

TEST_F(LoadingTest, TheActionRunsTheDelayAfterTheBarArrives) {
    int calls = 0;
    ui::UIAction close = [&] {
        ++calls;
        UIManager::CallUICmd(UICommands::LoadingPanelClose);
    };
    // The third and fourth arguments are the action and its delay. The bar arrives at 0.3 s and
    // the action is due at 0.6 s, so the checks at 0.5 s and 0.65 s lie on either side of it.
    Progress({1.0f, 0.3f, close, 0.3f});
    StepSeconds(0.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(Bar(), 1);
    StepSeconds(0.15f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(loading->gameObject()->ActiveSelf());
    // The action closes the very panel that runs it; the extra second shows that it is not run
    // again.
    StepSeconds(1.0f);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace uitest
