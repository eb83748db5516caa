// The loading ring and the start-up loading panel.
#include <cmath>
#include <cstdio>

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/scene/object_tweens.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "ui/global_loading_panel.hpp"
#include "ui/loading_panel.hpp"
#include "ui/text_getter.hpp"

namespace ui {

// --- loading ring

void GlobalLoadingPanel::InitElement(engine::GameObject* parent) {
    // The parent is only stored, so a null one is accepted here.
    Mgr = parent;
    if (auto* ring = gameObject()->Find("root/ring")) ringImg = ring->GetComponent<engine::Image>();
    if (!ringImg) common::LogError("GlobalLoadingPanel: no image at root/ring");
    RegisterCMD(UICommands::GlobalLoading, [this](const UIArgs& args) { SetGlobalLoading(args); });
    SetMaskControl(true);
    // The panel starts hidden and the GlobalLoading command is what brings it up, so the command
    // has to be registered here and not on a first open.
    gameObject()->SetActive(false);
}

void GlobalLoadingPanel::SetGlobalLoading(const UIArgs& args) {
    bool show = false;
    // An argument that does not read as a bool leaves the ring as it is, neither opened nor
    // closed.
    if (!args.Read(0, show)) return;
    if (show) OpenUI();
    else CloseUI();
}

void GlobalLoadingPanel::OpenUI() {
    UIBaseElement::OpenUI();
    gameObject()->SetActive(true);
    // A second open while spinning keeps one spin, not two stacked ones.
    rotateTween.Kill();
    // Without a ring image the panel still opens and shows; only the spin is left out.
    if (!ringImg) return;
    // Each turn goes on from the angle where the last one ended (0 to -360, then -360 to -720),
    // and the linear ease keeps the speed even across the join. A loop count of -1 never finishes,
    // so the spin lasts until it is killed.
    rotateTween = engine::TweenRotateBy(ringImg->gameObject(), -360.0f, TURN_TIME)
                      .SetEase(engine::Ease::Linear)
                      .SetLoops(-1, engine::LoopType::Incremental);
}

void GlobalLoadingPanel::CloseUI() {
    UIBaseElement::CloseUI();
    // The endless spin would not stop by itself, so closing has to kill it; the handle is then
    // emptied so that it no longer refers to the dead tween.
    rotateTween.Kill();
    rotateTween = {};
    gameObject()->SetActive(false);
}

// --- loading panel

std::string LoadingPanel::ProgressText(float value) {
    // Tenths of a percent, rounded half away from zero as "0.#" does.
    const long long tenths = std::llround(static_cast<double>(value) * 1000.0);
    // Rounding comes before the split, so a carry reaches the whole part: 0.9996 gives 1000 tenths
    // and "100%". 0.705 gives 705, split into 70 and 5, so "70.5%"; 0.5 gives 500 with no
    // remainder, so "50%".
    std::string out = std::to_string(tenths / 10);
    if (tenths % 10 != 0) out += "." + std::to_string(std::llabs(tenths % 10));
    return out + "%";
}

void LoadingPanel::InitElement(engine::GameObject*) {
    common::LogInfo("LoadingPanel init");
    if (auto* o = gameObject()->Find("root/Slider")) barSlider = o->GetComponent<engine::Slider>();
    if (auto* o = gameObject()->Find("root/Slider/progress")) barText = o->GetComponent<engine::Text>();
    if (auto* o = gameObject()->Find("root/tipText")) tipText = o->GetComponent<engine::Text>();
    if (!barSlider || !barText) common::LogError("LoadingPanel: root/Slider or root/Slider/progress is missing");
    if (tipText) {
        tipText->SetText(TextGetter::Get(kTextTip));
        tipText->gameObject()->SetActive(false);
    }
    // A fill drawn as a part-filled sprite keeps its rounded ends instead of
    // being squeezed; it follows the bar's value.
    if (auto* o = gameObject()->Find("root/Slider/Fill")) fillImg = o->GetComponent<engine::Image>();
    if (barSlider && fillImg && fillImg->Type() == engine::ImageType::Filled)
        barSlider->OnValueChanged().Subscribe([this](float) { fillImg->SetFillAmount(barSlider->NormalizedValue()); });
    if (barSlider) barSlider->SetValue(0);
    if (fillImg && fillImg->Type() == engine::ImageType::Filled) fillImg->SetFillAmount(0);
    if (barText) barText->SetText("0%");
    RegisterCMD(UICommands::LoadingPanelOpen, [this](const UIArgs& args) { OpenPanel(args); });
    RegisterCMD(UICommands::LoadingPanelClose, [this](const UIArgs& args) { ClosePanel(args); });
    RegisterCMD(UICommands::LoadingProgress, [this](const UIArgs& args) { OnProgress(args); });

    if (auto* o = gameObject()->Find("root/retryBtn")) retryBtn = o->GetComponent<engine::Button>();
    if (retryBtn) {
        if (auto* label = retryBtn->gameObject()->Find("label"))
            if (auto* text = label->GetComponent<engine::Text>()) text->SetText(TextGetter::Get(kTextTryAgain));
        retryBtn->OnClick().Subscribe([this] {
            retryBtn->gameObject()->SetActive(false);
            if (tipText) tipText->gameObject()->SetActive(false);
            UIAction retry = std::move(m_retry);
            m_retry = nullptr;
            if (retry) retry();
        });
        retryBtn->gameObject()->SetActive(false);
    }
    RegisterCMD(UICommands::ConnectionRetry, [this](const UIArgs& args) { ShowRetry(args); });
}

void LoadingPanel::ShowRetry(const UIArgs& args) {
    UIAction retry;
    // Without a readable action nothing changes: the bar, the tip line and the button stay as they
    // are.
    if (!args.Read(0, retry)) return;
    m_retry = std::move(retry);
    // The reason stays readable beside the button (the notice itself fades).
    std::string reason;
    if (args.Length() >= 2 && args.Read(1, reason) && tipText && !reason.empty()) {
        tipText->SetText(reason);
        tipText->gameObject()->SetActive(true);
    }
    // The running move is stopped before the bar is emptied, or its next update would pull the bar
    // away from 0 again.
    _mainSe.Kill(false);
    if (barSlider) barSlider->SetValue(0);
    if (barText) barText->SetText(ProgressText(0));
    if (retryBtn) retryBtn->gameObject()->SetActive(true);
}

void LoadingPanel::OpenPanel(const UIArgs&) {
    OpenUI();
    gameObject()->SetActive(true);
}

void LoadingPanel::ClosePanel(const UIArgs&) {
    CloseUI();
    gameObject()->SetActive(false);
}

// Takes a target and a duration, then optionally an action and a delay. All of them are read
// before anything is touched, so a malformed command leaves a running move undisturbed.
void LoadingPanel::OnProgress(const UIArgs& args) {
    float target = 0;
    float duration = 0;
    if (!args.Read(0, target) || !args.Read(1, duration)) return;
    UIAction action;
    float delay = 0;
    const bool withAction = args.Length() >= 3;
    if (withAction && !args.Read(2, action)) return;
    // A missing delay means "right after the bar": the action still runs.
    if (args.Length() >= 4 && !args.Read(3, delay)) return;
    if (!barSlider) return;

    // One sequence at a time may drive the bar. Killing the old one also drops an action still
    // waiting in it.
    _mainSe.Kill(false);
    auto& tweens = gameObject()->GetEngine().Tweens();
    engine::Sequence seq = tweens.CreateSequence();
    // The label is rebuilt from the slider on each update, so text and bar agree: going from 0.2
    // to 0.8 in 2 s, it reads "50%" after 1 s.
    seq.Append(barSlider->TweenValue(target, duration).SetEase(engine::Ease::Linear).OnUpdate([this] {
        if (barText) barText->SetText(ProgressText(barSlider->Value()));
    }));
    if (withAction) {
        // The wait and the action are queued behind the bar move: with a duration of 0.5 and a
        // delay of 0.2 the action runs after 0.7 s.
        seq.AppendInterval(delay);
        seq.AppendCallback([action] {
            if (action) action();
        });
    }
    // The update callback captures this panel, so the sequence is tied to the lifetime of its
    // object.
    seq.SetLink(gameObject()->Token());
    _mainSe = seq;
}

}  // namespace ui
