/*
 * Opens and closes a dialog with one of four entry and exit motions. SuperAwake finds the content
 * and mask children, and Show records the mode, starts its motion and runs the callbacks when it
 * completes; Hide picks the exit from the recorded mode. Content and mask fades run beside the
 * motion and do not delay the callbacks. Moves, content fades and mask fades are tagged with
 * different objects, so each kind can be replaced without stopping the others.
 */
#include "ui/dialog_base.hpp"

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/scene/object_tweens.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "support/common.hpp"
#include "support/common_scene.hpp"

namespace ui {

using engine::Ease;

namespace {
// Calling an empty std::function throws, and callers such as OnClickClose pass none.
void Run(const DialogBase::ED_Void& f) {
    if (f) f();
}
}  // namespace

// Has to run before Show for the fades to work. A missing child is logged, not fatal: the canvas
// group stays null and the fade routines then return early.
void DialogBase::SuperAwake() {
    mContent = support::CommonScene::FindChild(gameObject(), "content");
    if (mContent) mConCanvasGroup = mContent->GetComponent<engine::CanvasGroup>();
    else common::LogError(gameObject()->PathName() + ": a dialog object needs a \"content\" child");
    engine::GameObject* mask = support::CommonScene::FindChild(gameObject(), "mask");
    if (mask) {
        mMask = mask->GetComponent<engine::Image>();
        mMaskCanvasGroup = mask->GetComponent<engine::CanvasGroup>();
    } else {
        common::LogError(gameObject()->PathName() + ": a dialog object needs a \"mask\" child");
    }
}

void DialogBase::SuperStart() { support::Common::PlaySoundEffect("Game:ui_page_turn"); }

void DialogBase::Show(float delay, ED_Void onshowed, DialogPopupMode mode) {
    gameObject()
        ->GetEngine()
        .Tweens()
        .Wait(delay)
        .SetLink(gameObject()->Token())
        .OnComplete([this, onshowed = std::move(onshowed), mode] { Show(onshowed, mode); });
}

void DialogBase::Show(ED_Void onshowed, DialogPopupMode mode) {
    // Kept so that Hide can play the exit that belongs to this entry.
    mPopupMode = mode;
    OnBeginShow();
    // The dialog's own hook runs before the caller's callback. The pair travels as one function,
    // so each motion has a single thing to call at its end.
    ED_Void done = [this, onshowed = std::move(onshowed)] {
        OnShowedOver();
        Run(onshowed);
    };
    switch (mode) {
    case DialogPopupMode::ScaleOutbackWithAlpha: Show_ScaleOutbackWithAlpha(std::move(done)); break;
    case DialogPopupMode::ShowOnlyWithMove: Show_OnlyWithMove(std::move(done)); break;
    case DialogPopupMode::ShowFromRightMoveInto: Show_FromRightMoveInto(std::move(done)); break;
    case DialogPopupMode::ShowImmidiate: Show_Immidiate(std::move(done)); break;
    }
}

void DialogBase::Hide(ED_Void onhide, bool autoDestroy) {
    OnBeginHide();
    // Destruction comes last, so the hook and the caller's callback can still use the dialog.
    ED_Void done = [this, onhide = std::move(onhide), autoDestroy] {
        OnHidedOver();
        Run(onhide);
        if (autoDestroy) engine::Destroy(gameObject());
    };
    switch (mPopupMode) {
    case DialogPopupMode::ScaleOutbackWithAlpha: Hide_ScaleOutbackWithAlpha(std::move(done)); break;
    case DialogPopupMode::ShowOnlyWithMove: Hide_OnlyWithMove(std::move(done)); break;
    case DialogPopupMode::ShowFromRightMoveInto: Hide_FromRightMoveInto(std::move(done)); break;
    // An unknown mode hides at once, so callbacks and the destruction still happen.
    default: Hide_Immidiate(std::move(done)); break;
    }
}

void DialogBase::OnClickClose() {
    support::Common::PlaySoundEffect("Game:ui_button1");
    Hide({}, true);
}

// Called before a new motion so that an unfinished one does not keep changing the same scale or
// position.
void DialogBase::StopMoves() { engine::KillTweens(gameObject(), false); }

void DialogBase::FadeContent(float from, float to, bool setFrom) {
    if (!mConCanvasGroup) return;
    auto& tweens = gameObject()->GetEngine().Tweens();
    // The canvas group serves as the tween's target, so a new content fade replaces the running
    // one.
    tweens.KillTarget(mConCanvasGroup);
    if (setFrom) mConCanvasGroup->SetAlpha(from);
    mConCanvasGroup->TweenFade(to, FADE_TIME).SetEase(Ease::Linear).SetTarget(mConCanvasGroup);
}

void DialogBase::Show_ScaleOutbackWithAlpha(ED_Void done) {
    // The scale is set directly first, so the growth starts from START_SCALE whatever the object
    // had before. OutBack overshoots 1 a little and settles back.
    gameObject()->SetLocalScale(START_SCALE);
    StopMoves();
    engine::TweenScale(gameObject(), 1.0f, MOVE_TIME).SetEase(Ease::OutBack).OnComplete([done] { Run(done); });
    FadeContent(0, 1, true);
    FadeinMask(FADE_TIME);
}

void DialogBase::Hide_ScaleOutbackWithAlpha(ED_Void done) {
    StopMoves();
    engine::TweenScale(gameObject(), START_SCALE, MOVE_TIME).SetEase(Ease::InBack).OnComplete([done] { Run(done); });
    // With setFrom false the first argument is ignored and the fade starts at the current alpha,
    // so hiding a half-shown dialog does not make it jump.
    FadeContent(0, 0, false);
    FadeoutMask(FADE_TIME);
}

// Works out the upper-right corner from position, size and pivot. At (10, 0) with size (100, 40)
// and a centred pivot it is (10 + 50, 0 + 20) = (60, 20). Without a rect it is zero.
common::Vec2 DialogBase::UpperRightOffset() const {
    const auto* rt = gameObject()->Rect();
    if (!rt) return {};
    const common::Vec2 size = rt->SizeDelta(), pivot = rt->Pivot(), at = rt->AnchoredPosition();
    return {at.x + size.x * (1 - pivot.x), at.y + size.y * (1 - pivot.y)};
}

// The reverse of UpperRightOffset: corners (0, 0) and (60, 20) with a centred pivot give size (60,
// 20) at (30, 10), from which that method reads (60, 20) again.
void DialogBase::SetOffsets(common::Vec2 lowerLeft, common::Vec2 upperRight) {
    auto* rt = gameObject()->Rect();
    if (!rt) return;
    const common::Vec2 size{upperRight.x - lowerLeft.x, upperRight.y - lowerLeft.y};
    const common::Vec2 pivot = rt->Pivot();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition({lowerLeft.x + size.x * pivot.x, lowerLeft.y + size.y * pivot.y});
}

void DialogBase::Show_OnlyWithMove(ED_Void done) {
    // The lower-left corner stays at zero while the upper-right one comes down, so size and
    // position change together. With a centred pivot, y starts at half of SCREEN_SPAN and the size
    // at all of it; both end at zero.
    SetOffsets({0, 0}, {0, SCREEN_SPAN});
    common::LogInfo("----move pos----");
    // This tween is built by hand from a getter and a setter, so it sets its own target, the same
    // object StopMoves passes, and its own lifetime link for the captured this.
    gameObject()
        ->GetEngine()
        .Tweens()
        .To<common::Vec2>([this] { return UpperRightOffset(); },
                          [this](common::Vec2 v) { SetOffsets({0, 0}, v); }, common::Vec2{0, 0}, MOVE_TIME)
        .SetEase(Ease::InOutSine)
        .SetTarget(gameObject())
        .SetLink(gameObject()->Token())
        .OnComplete([done] { Run(done); });
    FadeinMask(MOVE_TIME);
}

void DialogBase::Hide_OnlyWithMove(ED_Void done) {
    common::LogInfo("----move pos----");
    StopMoves();
    engine::TweenLocalMoveY(gameObject(), SCREEN_SPAN, MOVE_TIME).SetEase(Ease::Linear).OnComplete([done] { Run(done); });
    FadeoutMask(FADE_TIME);
}

void DialogBase::Show_FromRightMoveInto(ED_Void done) {
    // Enters from the right and stops at x 0; the matching exit carries on to the left. Neither
    // fades the content or the mask.
    gameObject()->SetLocalPosition({SCREEN_SPAN, 0, 0});
    StopMoves();
    engine::TweenLocalMoveX(gameObject(), 0, MOVE_TIME).SetEase(Ease::InOutSine).OnComplete([done] { Run(done); });
}

void DialogBase::Hide_FromRightMoveInto(ED_Void done) {
    StopMoves();
    engine::TweenLocalMoveX(gameObject(), -SCREEN_SPAN, MOVE_TIME).SetEase(Ease::Linear).OnComplete([done] { Run(done); });
}

// No tween is involved, so the callbacks have already run when Show or Hide returns.
void DialogBase::Show_Immidiate(ED_Void done) { Run(done); }
void DialogBase::Hide_Immidiate(ED_Void done) { Run(done); }

void DialogBase::FadeinMask(float duration) {
    if (!mMaskCanvasGroup) return;
    auto& tweens = gameObject()->GetEngine().Tweens();
    // The old fade is stopped before the alpha is reset, so it cannot overwrite the zero from
    // which the new one climbs to mMaskAlpha.
    tweens.KillId(mMaskCanvasGroup);
    mMaskCanvasGroup->SetAlpha(0);
    mMaskCanvasGroup->TweenFade(mMaskAlpha, duration).SetEase(Ease::InOutSine).SetId(mMaskCanvasGroup);
}

void DialogBase::FadeoutMask(float duration) {
    if (!mMaskCanvasGroup) return;
    auto& tweens = gameObject()->GetEngine().Tweens();
    tweens.KillId(mMaskCanvasGroup);
    // The alpha is not reset here: a mask caught halfway through its fade-in goes down from where
    // it is.
    mMaskCanvasGroup->TweenFade(0, duration).SetEase(Ease::Linear).SetId(mMaskCanvasGroup);
}

}  // namespace ui
