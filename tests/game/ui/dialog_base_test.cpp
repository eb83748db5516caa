/*
 * Drives a dialog's show, hide and mask fades through time, with a subclass that records its
 * hooks. Animated modes need frames, so the tests step the engine and compare scale, position and
 * alpha at chosen moments. Hooks and caller callbacks write to one list owned by the fixture,
 * which makes their order testable: begin hook, end hook, then the caller's callback.
 */
#include "ui/dialog_base.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "ui_fixture.hpp"

namespace uitest {
namespace {

using Mode = ui::DialogBase::DialogPopupMode;

class RecordingDialog : public ui::DialogBase {
public:
    // Borrowed from the fixture and set after the component is added. The hooks use it without a
    // check, so it must be set before the first show or hide.
    std::vector<std::string>* calls = nullptr;
    void OnBeginShow() override { calls->push_back("beginShow"); }
    void OnShowedOver() override { calls->push_back("showed"); }
    void OnBeginHide() override { calls->push_back("beginHide"); }
    void OnHidedOver() override { calls->push_back("hided"); }
};

class DialogTest : public UITest {
protected:
    // A dialog object as a template would make it: "content" and "mask" first.
    RecordingDialog* MakeDialog(bool withChildren = true) {
        engine::GameObject* root = E().CreateObject("Dialog");
        root->AddComponent<engine::RectTransform>();
        if (withChildren) {
            engine::GameObject* content = E().CreateObject("content", root);
            content->AddComponent<engine::CanvasGroup>();
            engine::GameObject* mask = E().CreateObject("mask", root);
            mask->AddComponent<engine::Image>();
            mask->AddComponent<engine::CanvasGroup>();
        }
        // The component comes last because it looks for its children as it is added: without them,
        // the errors are already logged when this method returns.
        auto* dialog = root->AddComponent<RecordingDialog>();
        dialog->calls = &calls;
        return dialog;
    }
    std::function<void()> Note(std::string what) {
        // Captures a copy of the text and the fixture itself, so the callback can run in a later
        // frame and still append to the same list as the hooks.
        return [this, what] { calls.push_back(what); };
    }
    bool Has(const std::string& what) const { return std::find(calls.begin(), calls.end(), what) != calls.end(); }
    std::vector<std::string> calls;
};

TEST_F(DialogTest, ScaleShowEndsAfterItsMoveAndTheMaskArrivesFirst) {
    RecordingDialog* d = MakeDialog();
    d->Show(0, Note("callback"), Mode::ScaleOutbackWithAlpha);
    Step();
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"beginShow"}));
    EXPECT_NEAR(d->gameObject()->LocalScale().x, 0.85f, 0.05f);
    // Mask and content are opaque by now while the scale is still running, so the end hook has to
    // wait for the longest part. The next 0.07 s, with the two steps above, pass the 0.35 s mark.
    StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(d->MaskGroup()->Alpha(), 1);
    EXPECT_FLOAT_EQ(d->ContentGroup()->Alpha(), 1);
    EXPECT_FALSE(Has("showed")) << "the scale takes 0.35 s";
    StepSeconds(0.07f);
    EXPECT_EQ(calls, (std::vector<std::string>{"beginShow", "showed", "callback"}));
    EXPECT_FLOAT_EQ(d->gameObject()->LocalScale().x, 1);
}

TEST_F(DialogTest, HideOfANeverShownDialogShrinksAndFades) {
    RecordingDialog* d = MakeDialog();
    // No Show has picked a mode here, so this covers the hide's default: it shrinks to 0.85 and
    // fades to 0.
    d->Hide(Note("hidden"), false);
    StepSeconds(0.2f);
    EXPECT_LT(d->ContentGroup()->Alpha(), 0.5f);
    StepSeconds(0.2f);
    EXPECT_NEAR(d->gameObject()->LocalScale().x, 0.85f, 1e-4);
    EXPECT_FLOAT_EQ(d->MaskGroup()->Alpha(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"beginHide", "hided", "hidden"}));
    // With false as the second argument the object outlives its hide, and the owner decides what
    // becomes of it.
    EXPECT_FALSE(d->gameObject()->IsDestroyed());
}

TEST_F(DialogTest, ImmediateShowThenAutoDestroyingHideGoesAtOnce) {
    RecordingDialog* d = MakeDialog();
    engine::GameObject* o = d->gameObject();
    // No frame is stepped in this test, so the hooks and callbacks must run inside the calls
    // themselves. The object is only marked as destroyed at the end and can still be asked about
    // it.
    d->Show(Note("shown"), Mode::ShowImmidiate);
    EXPECT_EQ(calls, (std::vector<std::string>{"beginShow", "showed", "shown"}));
    d->Hide(Note("hidden"), true);
    EXPECT_EQ(calls.back(), "hidden");
    EXPECT_EQ(calls[calls.size() - 2], "hided");
    EXPECT_TRUE(o->IsDestroyed());
}

TEST_F(DialogTest, AFadeOutStopsARunningFadeIn) {
    RecordingDialog* d = MakeDialog();
    d->FadeinMask(1.0f);
    StepSeconds(0.5f);
    const float mid = d->MaskGroup()->Alpha();
    EXPECT_GT(mid, 0.2f);
    d->FadeoutMask(0.3f);
    Step();
    Step();
    EXPECT_LT(d->MaskGroup()->Alpha(), mid);
    StepSeconds(0.35f);
    EXPECT_FLOAT_EQ(d->MaskGroup()->Alpha(), 0);
    // The fade-in would have ended at 1.0 s. The steps add up to more than 0.5 + 0.35 + 0.5 = 1.35
    // s, so a fade-in that survived would show in the last check.
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(d->MaskGroup()->Alpha(), 0) << "the fade-in does not come back";
}

TEST_F(DialogTest, SlideFromTheRightLeavesTheMaskAsItWas) {
    RecordingDialog* d = MakeDialog();
    // 0.4 is neither end of a fade, so a slide that also faded the mask would be noticed.
    d->MaskGroup()->SetAlpha(0.4f);
    d->Show(Note("shown"), Mode::ShowFromRightMoveInto);
    EXPECT_FLOAT_EQ(d->gameObject()->LocalPosition().x, 1280);
    StepSeconds(0.4f);
    EXPECT_NEAR(d->gameObject()->LocalPosition().x, 0, 1e-3);
    EXPECT_TRUE(Has("shown"));
    d->Hide({}, false);
    StepSeconds(0.4f);
    // The dialog enters from 1280, rests at 0 and leaves to -1280: the hide carries on to the left
    // and does not go back the way it came.
    EXPECT_NEAR(d->gameObject()->LocalPosition().x, -1280, 1e-3);
    EXPECT_FLOAT_EQ(d->MaskGroup()->Alpha(), 0.4f);
}

TEST_F(DialogTest, SlideDownShowsAndSlideUpHides) {
    RecordingDialog* d = MakeDialog();
    auto* rt = d->gameObject()->Rect();
    // With anchors stretched from corner to corner, SizeDelta is the difference from the parent's
    // size: 0 fills it exactly and 1280 is that much taller.
    rt->SetAnchors({0, 0}, {1, 1});
    d->Show({}, Mode::ShowOnlyWithMove);
    EXPECT_FLOAT_EQ(rt->SizeDelta().y, 1280) << "starts one screen taller, reaching above the top";
    StepSeconds(0.4f);
    EXPECT_NEAR(rt->SizeDelta().y, 0, 1e-3);
    EXPECT_TRUE(Has("showed"));
    d->Hide({}, false);
    StepSeconds(0.4f);
    EXPECT_NEAR(d->gameObject()->LocalPosition().y, 1280, 1e-3);
    EXPECT_TRUE(Has("hided"));
    EXPECT_EQ(CountLogged("----move pos----"), 2);
}

TEST_F(DialogTest, AHideDuringAShowCancelsTheShowsMove) {
    RecordingDialog* d = MakeDialog();
    d->Show(Note("shown"), Mode::ScaleOutbackWithAlpha);
    StepSeconds(0.1f);
    d->Hide(Note("hidden"), false);
    // The show would have ended 0.35 s after its start. This wait goes well past that, so a
    // missing "shown" means cancelled and not merely late.
    StepSeconds(0.5f);
    EXPECT_FALSE(Has("shown")) << "the show's end never comes";
    EXPECT_TRUE(Has("hidden"));
    EXPECT_NEAR(d->gameObject()->LocalScale().x, 0.85f, 1e-4);
}

TEST_F(DialogTest, MissingChildrenAreReportedAndTheDialogStillEnds) {
    RecordingDialog* d = MakeDialog(false);
    EXPECT_TRUE(Logged("\"content\"", common::LogLevel::Error));
    EXPECT_TRUE(Logged("\"mask\"", common::LogLevel::Error));
    d->Show(Note("shown"), Mode::ScaleOutbackWithAlpha);
    StepSeconds(0.4f);
    // With no groups to fade, the show still reaches its callback, so a caller that waits for it
    // does not hang.
    EXPECT_TRUE(Has("shown"));
}

TEST_F(DialogTest, TheCloseButtonDestroysTheDialogAfterItsHide) {
    RecordingDialog* d = MakeDialog();
    engine::GameObject* o = d->gameObject();
    d->Show({}, Mode::ScaleOutbackWithAlpha);
    StepSeconds(0.4f);
    // The token answers whether the object was freed without touching it, because o must not be
    // dereferenced once that has happened.
    engine::LifetimeToken life = o->Token();
    d->OnClickClose();
    // The click only starts the hide, so the object is still alive directly after it.
    EXPECT_FALSE(o->IsDestroyed());
    StepSeconds(0.4f);
    EXPECT_TRUE(Has("hided"));
    EXPECT_TRUE(life.expired()) << "freed at the end of the hide's frame";
}

}  // namespace
}  // namespace uitest
