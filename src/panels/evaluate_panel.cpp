#include "panels/evaluate_panel.hpp"

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "panels/panel_addresses.hpp"
#include "panels/panel_kit.hpp"
#include "platform/qz_utils.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

namespace {
constexpr const char* kOwner = "EvaluatePanel";
}

void EvaluatePanel::InitElement(engine::GameObject*) {
    engine::GameObject* self = gameObject();
    fiveStarText = Bind<engine::Text>(self, "root/panel/5star_text", kOwner);
    productText = Bind<engine::Text>(self, "root/panel/products_text", kOwner);
    laterImg = Bind<engine::Image>(self, "root/panel/later_btn", kOwner);
    laterBtn = Bind<engine::Button>(self, "root/panel/later_btn", kOwner);
    rateImg = Bind<engine::Image>(self, "root/panel/rate_btn", kOwner);
    rateBtn = Bind<engine::Button>(self, "root/panel/rate_btn", kOwner);
    starsParent = BindObject(self, "root/panel/stars", kOwner);
    _blackMask = Bind<engine::Image>(self, "blackMask", kOwner);
    _panelCg = Bind<engine::CanvasGroup>(self, "root/panel", kOwner);
    _grayStar = PanelSprite("MainUI/Evaluate/xingxingbiankuang");
    _goldStar = PanelSprite("MainUI/Evaluate/xingxing");
    if (starsParent) {
        for (std::size_t i = 0; i < starsParent->ChildCount(); ++i) {
            auto* star = starsParent->GetChild(i)->GetComponent<engine::Button>();
            if (!star) continue;
            const int index = static_cast<int>(_starButtons.size());
            _starButtons.push_back(star);
            OnClick(star, [this, index] { StarClick(index); });
        }
    }
    ResetStars();
    OnClick(laterBtn, [this] { OnLater(); });
    OnClick(rateBtn, [this] { OnRate(); });
    SetMaskControl(true);
    SetText(fiveStarText, GameText(ui::kTextRateFiveStars));
    SetText(productText, GameText(ui::kTextRateHelpsUs));
    _laterCount = engine::Preferences::GetInt(RateStatePrefName, 0);
    RegisterCMD(ui::UICommands::ShowEvaluate, [this](const ui::UIArgs&) { ShowPanel(); });
    self->SetActive(false);
}

void EvaluatePanel::ResetStars() {
    _goldCount = 0;
    for (std::size_t i = 0; i < _starButtons.size(); ++i) {
        _starValues[static_cast<int>(i)] = false;
        if (auto* img = _starButtons[i]->GetComponent<engine::Image>()) img->SetSprite(_grayStar);
    }
}

void EvaluatePanel::ShowPanel() {
    // Counts 0 and 1 still let the panel show; 2, reached by two postponements or one high rating,
    // blocks it.
    if (!InstallConfirmed() || _laterCount > 1) return;
    OpenUI();
    TrackEvent("evaluation");
    ResetStars();
    SetInteractable(rateBtn, false);
}

void EvaluatePanel::OpenUI() {
    ui::UIBaseElement::OpenUI();
    gameObject()->SetActive(true);
    FadeCardIn(gameObject(), _panelCg, _blackMask);
}

void EvaluatePanel::CloseUI() {
    ui::UIBaseElement::CloseUI();
    // Deactivation waits for the fade's callback; done at once, it would hide the card before the
    // fade is seen.
    FadeCardOut(gameObject(), _panelCg, _blackMask, [this] { gameObject()->SetActive(false); });
}

void EvaluatePanel::StarClick(int index) {
    SetInteractable(rateBtn, true);
    _goldCount = index + 1;
    for (std::size_t i = 0; i < _starButtons.size(); ++i) {
        // Lights every star up to the clicked one: index 2 lights 0, 1 and 2, and _goldCount is 3.
        // A later click on a lower star turns the higher ones gray again.
        const bool lit = static_cast<int>(i) <= index;
        _starValues[static_cast<int>(i)] = lit;
        if (auto* img = _starButtons[i]->GetComponent<engine::Image>()) img->SetSprite(lit ? _goldStar : _grayStar);
    }
}

void EvaluatePanel::OnLater() {
    ++_laterCount;
    engine::Preferences::SetInt(RateStatePrefName, _laterCount);
    engine::Preferences::Save();
    CloseUI();
}

void EvaluatePanel::OnRate() {
    TrackEvent("evaluation_" + std::to_string(_goldCount) + "rate");
    common::LogInfo("rate us click, " + std::to_string(_goldCount) + " stars");
    // Set for low ratings too; the Save in OnLater or the one below writes it out.
    engine::Preferences::SetInt(EvaluatedPrefName, 1);
    if (_goldCount < 4) {
        OnLater();
        return;
    }
    // Jumps straight to the blocking value, whatever the count was.
    _laterCount = 2;
    engine::Preferences::SetInt(RateStatePrefName, 2);
    engine::Preferences::Save();
    const std::string& store = PanelAddresses::storeUrl;
    // Joins with "&" when the store address already has a query, so the id does not start a second
    // "?".
    const std::string page = store + (store.find('?') == std::string::npos ? "?" : "&") + "id=" + platform::QzUtils::GetPackageName();
    engine::OpenUrl(page);
    CloseUI();
}

}  // namespace panels
