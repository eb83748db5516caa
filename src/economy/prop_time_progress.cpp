/*
 * Animates one number and its fill in two modes that share m_valueTween: Add glides to a new
 * score, and EnterShowTime runs from 100 down to 0. Each mode kills the other's tween first, so
 * two of them never write the bar at once. At 0 the countdown tells PropTimeLogic to close the
 * phase and then puts the bar back to rest. The flash of the change runs beside this on its own
 * tweens and timer.
 */
#include "economy/prop_time_progress.hpp"

#include <cmath>

#include "common/number_format.hpp"
#include "economy/prop_time_logic.hpp"
#include "engine/components/animator.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/object_tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace economy {
namespace {
constexpr float kMoveTime = 0.5f;  // value and flash
constexpr float kFlashScaleTime = 0.4f;
// Longer than both the move and the scale, so the flash finishes before its text is cleared.
constexpr float kFlashHold = 0.6f;
}  // namespace

PropTimeProgress::~PropTimeProgress() {
    if (Instance == this) Instance = nullptr;
}

void PropTimeProgress::ReadFields(const engine::Fields& f) {
    m_add = f.GetComponent<engine::Text>("m_add");
    m_value = f.GetComponent<engine::Text>("m_value");
    m_mask = f.GetComponent<engine::Image>("m_mask");
    m_an = f.GetComponent<engine::Animator>("m_an");
    m_flyAn = f.GetComponent<engine::Animator>("m_flyAn");
    m_maskMaxY = f.Float("m_maskMaxY", m_maskMaxY);
    m_maskMinY = f.Float("m_maskMinY", m_maskMinY);
}

void PropTimeProgress::Awake() {
    Instance = this;
    // Derived from the two limits, so ReadFields has to run before this.
    m_rangH = m_maskMaxY - m_maskMinY;
    if (m_add) {
        // The resting place is recorded before any flash moves the text; each flash starts from it
        // and returns to it.
        m_addPos = m_add->gameObject()->LocalPosition();
        m_add->SetText("");
        m_add->gameObject()->SetLocalScale(0.0f);
    }
    Show(0);
}

// The fill is a horizontally filled image: its filled part is the mask's width.
void PropTimeProgress::Show(float v) {
    m_shown = v;
    if (m_value) m_value->SetText(common::FormatN0(v));
    // With limits 60 and 600 the range is 540, so v = 25 fills (60 + 135) / 600 = 0.325. The check
    // on the maximum avoids dividing by zero.
    if (m_mask && m_maskMaxY > 0) m_mask->SetFillAmount((m_maskMinY + m_rangH * v / 100.0f) / m_maskMaxY);
}

void PropTimeProgress::Add(int v) {
    // m_v follows the running tween, so the change is measured from what is on screen: interrupted
    // at 14 on the way to 20, a call with 22 flashes "+8".
    const int old = m_v;
    m_valueTween.Kill();
    m_valueTween = engine::TweenValue(gameObject(), static_cast<float>(old), static_cast<float>(v), kMoveTime,
                                      [this](float x) {
                                          m_v = static_cast<int>(std::lround(x));
                                          Show(static_cast<float>(m_v));
                                      })
                       .SetEase(engine::Ease::Linear);
    if (v == old || !m_add) return;
    const int diff = v - old;
    m_add->SetText((diff > 0 ? "+" : "") + std::to_string(diff));
    engine::GameObject* flash = m_add->gameObject();
    // An earlier flash may still be moving, so its tweens are stopped before the text is put back
    // to its start.
    engine::KillTweens(flash);
    flash->SetLocalPosition(m_addPos);
    flash->SetLocalScale(0.0f);
    engine::TweenLocalMoveX(flash, m_addPos.x + 0.4f, kMoveTime);
    engine::TweenScale(flash, 1.0f, kFlashScaleTime);
    // Without this the timer of the previous flash would blank the new text early.
    m_addTween.Kill();
    m_addTween = Invoke(kFlashHold, [this] { RestAddText(); });
}

void PropTimeProgress::RestAddText() {
    if (!m_add) return;
    m_add->SetText("");
    m_add->gameObject()->SetLocalPosition(m_addPos);
    m_add->gameObject()->SetLocalScale(0.0f);
}

void PropTimeProgress::EnterShowTime(float t) {
    if (m_an && m_an->HasState("show")) m_an->Play("show");
    if (m_flyAn && m_flyAn->HasState("fever")) m_flyAn->Play("fever");
    m_v = 100;
    Show(100);
    m_valueTween.Kill();
    m_valueTween = engine::TweenValue(gameObject(), 100.0f, 0.0f, t,
                                      [this](float x) {
                                          // Whole points while counting down; 0 ends prop time.
                                          const int v = static_cast<int>(std::ceil(x));
                                          m_v = v;
                                          Show(x);
                                          // Overwrites the text Show just set: the fill moves
                                          // smoothly while the number is rounded up, so 0.3 still
                                          // reads 1 and 0 appears only at the very end. Over 60
                                          // seconds each point lasts 0.6 seconds.
                                          if (m_value) m_value->SetText(std::to_string(v));
                                          if (v == 0) {
                                              // Stopped from inside its own callback so that the
                                              // end of the phase is handled once.
                                              m_valueTween.Kill();
                                              if (PropTimeLogic::Instance) PropTimeLogic::Instance->EndShowTime();
                                              EndShowTime();
                                          }
                                      })
                       .SetEase(engine::Ease::Linear);
}

void PropTimeProgress::EndShowTime() {
    if (m_an && m_an->HasState("idl")) m_an->Play("idl");
    // The next Add then counts its change from 0.
    m_v = 0;
    Show(0);
}

}  // namespace economy
