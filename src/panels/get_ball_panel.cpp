#include "panels/get_ball_panel.hpp"

#include "economy/game_manager.hpp"
#include "economy/health_center.hpp"
#include "engine/engine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "net/i_qz_util.hpp"
#include "panels/panel_kit.hpp"
#include "platform/ad_type.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

using ui::UICommands;
using ui::UIManager;

namespace {
constexpr const char* kOwner = "GetBallPanel";
}

void GetBallPanel::InitElement(engine::GameObject*) {
    engine::GameObject* self = gameObject();
    titleText = Bind<engine::Text>(self, "root/panel/title_text", kOwner);
    getBallDes1Text = Bind<engine::Text>(self, "root/panel/getBallDes1_text", kOwner);
    getBallDes2Text = Bind<engine::Text>(self, "root/panel/getBallDes2_text", kOwner);
    getBallBtn = Bind<engine::Button>(self, "root/panel/getBall_btn", kOwner);
    noThanksBtn = Bind<engine::Button>(self, "root/panel/noThanks_btn", kOwner);
    _blackMask = Bind<engine::Image>(self, "blackMask", kOwner);
    _panelCg = Bind<engine::CanvasGroup>(self, "root/panel", kOwner);
    if (_panelCg) _panelCg->SetAlpha(1);
    OnClick(getBallBtn, [this] { GetClick(); });
    OnClick(noThanksBtn, [this] { CloseUI(); });
    self->SetActive(false);
    SetMaskControl(true);
    RegisterCMD(UICommands::GetBallPanelOpen, [this](const ui::UIArgs&) { GetBallAddOpen(); });
    RegisterCMD(UICommands::SetGetBallChance, [this](const ui::UIArgs& args) {
        int left = 0;
        if (ArgInt(args, 0, left)) SetGetBallChance(left);
    });
}

void GetBallPanel::GetBallAddOpen() {
    // A second command while the panel is up would restart the fade and reset isAdClick. During a
    // fade-out m_shown is already false, so the panel can be opened again.
    if (m_shown) return;
    OpenUI();
}

void GetBallPanel::OpenUI() {
    ui::UIBaseElement::OpenUI();
    gameObject()->SetActive(true);
    FadeCardIn(gameObject(), _panelCg, _blackMask);
    const int perAd = economy::HealthCenter::Instance ? economy::HealthCenter::Instance->recoverPerAd : 0;
    SetText(getBallDes1Text, GameText(ui::kTextWatchForBalls, perAd));
    m_shown = true;
    isAdClick = false;
}

void GetBallPanel::CloseUI() {
    ui::UIBaseElement::CloseUI();
    m_shown = false;
    FadeCardOut(gameObject(), _panelCg, _blackMask, [this] {
        // The panel may have been opened again while it was fading out; the object is switched off
        // only if it is still meant to be closed.
        if (!m_shown) gameObject()->SetActive(false);
    });
}

void GetBallPanel::SetGetBallChance(int refillsLeft) { SetText(getBallDes2Text, GameText(ui::kTextRefillsLeftToday) + std::to_string(refillsLeft)); }

void GetBallPanel::GetClick() {
    if (!isAdClick) {
        TrackEvent("ball_add_ad_only");
        isAdClick = true;
    }
    TrackEvent("ball_add_ad_click");
    economy::GameManager* game = economy::GameManager::Instance;
    net::IQzUtil* util = game ? game->util : nullptr;
    if (!util || !util->PlayRewardVideoAds(platform::ADType::healthAd, game->videoBiding)) {
        UIManager::CallUICmd(UICommands::ShowNotice, {GameText(ui::kTextNoVideoReady)});
        return;
    }
    // The loading ring holds input until the advert's result arrives.
    UIManager::CallUICmd(UICommands::GlobalLoading, {true});
    TrackEvent("ad_watch");
    CloseUI();
}

}  // namespace panels
