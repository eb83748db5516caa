// DialogBase: a dialog that animates in and out in one of four modes, fades
// a dimming mask behind it and plays the page and button sounds. The dialog
// object needs two direct children: "content" (the body, with a CanvasGroup)
// and "mask" (a full-screen Image with a CanvasGroup). Derived dialogs hook
// the start and end of each animation.
//
// Timings: scale-in 0.35 s (out-back) from 0.85 with a 0.3 s content and
// mask fade; slides 0.35 s; the hide of a slide moves one 1280-unit screen.
#pragma once

#include <functional>

#include "engine/scene/component.hpp"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine

namespace ui {

class DialogBase : public engine::Component {
public:
    enum class DialogPopupMode {
        ScaleOutbackWithAlpha = 0,
        ShowOnlyWithMove = 1,
        ShowFromRightMoveInto = 2,
        ShowImmidiate = 3,
    };
    using ED_Void = std::function<void()>;
    using StepCallback = std::function<void(ED_Void)>;

    static constexpr float MOVE_TIME = 0.35f;
    static constexpr float FADE_TIME = 0.3f;
    static constexpr float START_SCALE = 0.85f;
    static constexpr float SCREEN_SPAN = 1280.0f;

    void Show(float delay, ED_Void onshowed, DialogPopupMode mode);
    void Show(ED_Void onshowed, DialogPopupMode mode);
    void Hide(ED_Void onhide, bool autoDestroy);
    // The close button: the button sound, then a hide that destroys the dialog.
    void OnClickClose();

    void Show_ScaleOutbackWithAlpha(ED_Void done);
    void Show_OnlyWithMove(ED_Void done);
    void Show_FromRightMoveInto(ED_Void done);
    void Show_Immidiate(ED_Void done);
    void Hide_ScaleOutbackWithAlpha(ED_Void done);
    void Hide_OnlyWithMove(ED_Void done);
    void Hide_FromRightMoveInto(ED_Void done);
    void Hide_Immidiate(ED_Void done);
    void FadeinMask(float duration);
    void FadeoutMask(float duration);

    DialogPopupMode PopupMode() const { return mPopupMode; }
    engine::CanvasGroup* ContentGroup() const { return mConCanvasGroup; }
    engine::CanvasGroup* MaskGroup() const { return mMaskCanvasGroup; }

    void Awake() override { SuperAwake(); }
    void Start() override { SuperStart(); }

protected:
    // Finds "content" and "mask" among the direct children.
    virtual void SuperAwake();
    // Plays the page sound on the first frame.
    virtual void SuperStart();
    // A show finished.
    virtual void OnShowedOver() {}
    // A hide finished (before the callback and the destruction).
    virtual void OnHidedOver() {}
    // A show is about to start.
    virtual void OnBeginShow() {}
    // A hide is about to start.
    virtual void OnBeginHide() {}

    engine::GameObject* mContent = nullptr;
    engine::CanvasGroup* mConCanvasGroup = nullptr;
    engine::Image* mMask = nullptr;
    engine::CanvasGroup* mMaskCanvasGroup = nullptr;
    float mMaskAlpha = 1;
    DialogPopupMode mPopupMode = DialogPopupMode::ScaleOutbackWithAlpha;

private:
    void StopMoves();
    void FadeContent(float from, float to, bool setFrom);
    void SetOffsets(common::Vec2 lowerLeft, common::Vec2 upperRight);
    common::Vec2 UpperRightOffset() const;
};

}  // namespace ui
