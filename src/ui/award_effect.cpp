/*
 * Shows an award text for a fixed time and keeps idle views for reuse. A caller gets a view from
 * GetAwardEffect and calls ShowOn, which fills it and starts a timer; when that ends, the view is
 * passed to the UI manager for recycling.
 */
#include "ui/award_effect.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "support/common_scene.hpp"
#include "ui/res_load.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

using support::CommonScene;

// Looks up only what is still null, so repeated calls are cheap. The canvas group is added if
// absent, which is why ShowOn uses it unchecked, while the icon, text and outline may stay null.
void AwardEffect::Bind() {
    if (!cg) cg = GetComponent<engine::CanvasGroup>();
    if (!cg) cg = gameObject()->AddComponent<engine::CanvasGroup>();
    if (!iconImg) iconImg = CommonScene::FindComponent<engine::Image>(gameObject(), "iconImg");
    if (!awardText) awardText = CommonScene::FindComponent<engine::Text>(gameObject(), "awardText");
    if (!textOutline && awardText) textOutline = awardText->GetComponent<engine::Outline>();
}

void AwardEffect::ShowOn(const std::string& award) {
    Bind();
    if (iconImg) iconImg->gameObject()->SetActive(false);
    cg->SetAlpha(1);
    if (awardText) {
        awardText->SetText(award);
        awardText->gameObject()->SetActive(true);
    }
    // Showing a view again before its time is up must drop the old timer, or that one would
    // recycle the view in the middle of the new display.
    m_life.Kill();
    auto& tweens = gameObject()->GetEngine().Tweens();
    engine::Sequence seq = tweens.CreateSequence();
    seq.AppendInterval(SHOW_TIME);
    seq.AppendCallback([this] {
        if (auto* mgr = UIManager::Instance()) mgr->RecyclePrefab(this);
        else gameObject()->SetActive(false);
    });
    // The callback holds a raw this, so the timer is tied to the object's lifetime.
    seq.SetLink(gameObject()->Token());
    m_life = seq;
}

void AwardEffect::ShowOn(const std::string& award, common::Color c, common::Color effectColor) {
    // Must come first: it runs Bind, without which the text and outline would still be null on a
    // new view.
    ShowOn(award);
    if (awardText) awardText->SetColor(c);
    if (textOutline) textOutline->SetEffectColor(effectColor);
}

AwardEffect* UIPool::GetAwardEffect(engine::GameObject* parent) {
    if (awardEffectsList.empty()) {
        engine::GameObject* made = ResLoad::InstantiateUI("AwardEffect", parent);
        if (!made) return nullptr;
        AwardEffect* view = made->GetComponent<AwardEffect>();
        return view ? view : made->AddComponent<AwardEffect>();
    }
    // Views leave at the front and return at the back, so the one idle longest is reused first.
    AwardEffect* view = awardEffectsList.front();
    awardEffectsList.erase(awardEffectsList.begin());
    view->gameObject()->SetActive(true);
    return view;
}

void UIPool::RecycleAwardEffect(AwardEffect* view) {
    if (!view) return;
    // A view listed twice would be handed to two callers at once.
    if (std::find(awardEffectsList.begin(), awardEffectsList.end(), view) == awardEffectsList.end())
        awardEffectsList.push_back(view);
    view->gameObject()->SetActive(false);
}

}  // namespace ui
