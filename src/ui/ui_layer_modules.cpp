#include "ui/ui_layer_modules.hpp"

#include <cmath>

#include "common/log.hpp"
#include "common/number_format.hpp"
#include "engine/engine.hpp"
#include "engine/render/font_cache.hpp"
#include "engine/resources/resources.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "ui/award_effect.hpp"
#include "ui/global_loading_panel.hpp"
#include "ui/global_notice_panel.hpp"
#include "ui/quit_panel.hpp"
#include "ui/loading_panel.hpp"
#include "ui/res_load.hpp"
#include "ui/ui_base_element.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

// Inactive elements are included, unlike in InitModul, so some of these may not have had
// InitElement called yet.
std::vector<UIBaseElement*> UILayerModul::GetUIElements() const {
    std::vector<UIBaseElement*> out;
    gameObject()->GetComponentsInChildren<UIBaseElement>(out, true);
    return out;
}

engine::Canvas* UILayerModul::GetCanvas() const { return gameObject()->GetComponent<engine::Canvas>(); }

void UILayerModul::UseMainCamera() {
    if (auto* canvas = GetCanvas()) {
        canvas->SetRenderMode(engine::CanvasRenderMode::ScreenSpaceCamera);
        canvas->SetPlaneDistance(5);
    }
}

void UILayerModul::InitModul(UIManager* mgr) {
    // Set first, so that the steps below and the panels they start can already use Mgr.
    m_mgr = mgr;
    // The world layer switches in AfterInit instead, and the notice layer does not switch here at
    // all.
    if (UsesCameraFirst()) UseMainCamera();
    CreatePanels();
    // Only what is active now: a panel template saved inactive stays out
    // until whoever activates it initialises it.
    std::vector<UIBaseElement*> elements;
    // The list is complete before the first InitElement runs, so an element created by another's
    // InitElement is not initialised by this loop.
    gameObject()->GetComponentsInChildren<UIBaseElement>(elements, false);
    for (UIBaseElement* element : elements) element->InitElement(gameObject());
    AfterInit();
}

engine::GameObject* UILayerModul::CreatePanel(const std::string& path) {
    const std::string full = std::string(ResLoad::UI_PATH) + path;
    // Checked before instantiating, so a missing template costs one warning and a null panel while
    // the layer start goes on.
    if (engine::Resources::FindFile(full, {".json"}).empty()) {
        common::LogWarning("UI panel template missing, skipped: " + full);
        return nullptr;
    }
    return ResLoad::InstantiateUI(path, gameObject());
}

void WorldUIModul::ShowBlockAwardEffect(common::Vec3 position, const std::string& amount, common::Color textColor,
                                        common::Color outlineColor) {
    // The manager is null until InitModul has run; the amount is then not shown.
    if (!Mgr()) return;
    AwardEffect* view = Mgr()->GetAwardEffectPrefab(gameObject());
    if (!view) return;
    view->gameObject()->SetPosition(position);
    view->ShowOn(amount, textColor, outlineColor);
}

// Works like the overload above but passes no colours, leaving them to the view.
void WorldUIModul::ShowBlockAwardEffect(common::Vec3 position, const std::string& amount) {
    if (!Mgr()) return;
    AwardEffect* view = Mgr()->GetAwardEffectPrefab(gameObject());
    if (!view) return;
    view->gameObject()->SetPosition(position);
    view->ShowOn(amount);
}

common::Vec2 WorldUIModul::AwardExtent(const AwardEffect& view, const std::string& text) const {
    engine::Text* label = view.AwardText();
    if (!label) return {};
    const float scale = std::fabs(label->gameObject()->LossyScale().x);
    const int width = engine::FontCache::Instance().MeasureWidth(label->Font(), label->FontSize(), text);
    return {static_cast<float>(width) * scale * 0.5f, static_cast<float>(label->FontSize()) * scale};
}

WorldUIModul::LiveAward* WorldUIModul::OverlappedLabel(common::Vec3 at, const std::string& shown) {
    // Labels handed back to the pool, or out again showing something else, are no longer ours.
    std::erase_if(m_live, [](const LiveAward& a) {
        return !a.view->gameObject()->ActiveInHierarchy() || !a.view->AwardText() || a.view->AwardText()->GetText() != a.text;
    });
    for (LiveAward& live : m_live) {
        const common::Vec2 mine = AwardExtent(*live.view, shown), theirs = AwardExtent(*live.view, live.text);
        const common::Vec3 there = live.view->gameObject()->Position();
        // A little air between labels: touching outlines read as one number.
        const float gap = std::max(mine.y, theirs.y) * 0.15f;
        if (std::fabs(at.x - there.x) < mine.x + theirs.x + gap && std::fabs(at.y - there.y) < std::max(mine.y, theirs.y) + gap)
            return &live;
    }
    return nullptr;
}

void WorldUIModul::ShowClearedAward(common::Vec3 position, double amount, bool dollar) {
    UIManager* mgr = Mgr();
    if (!mgr) return;
    const common::Color text = dollar ? mgr->effectdollerColor : mgr->effectCoinColor;
    const common::Color outline = dollar ? mgr->effectOutlinedollerColor : mgr->effectOutlineCoinColor;
    const auto format = [dollar](double v) { return dollar ? common::FormatDollars(v) : common::FormatN0(v); };
    // A few lifts at most: past that the label overlaps rather than climbs away.
    for (int lift = 0; lift < 4; ++lift) {
        LiveAward* other = OverlappedLabel(position, format(amount));
        if (!other) break;
        if (other->dollar == dollar) {
            other->amount += amount;
            other->text = format(other->amount);
            other->view->ShowOn(other->text, text, outline);
            return;
        }
        const float height = AwardExtent(*other->view, other->text).y;
        position.y = other->view->gameObject()->Position().y + height * 1.15f;
    }
    AwardEffect* view = mgr->GetAwardEffectPrefab(gameObject());
    if (!view) return;
    view->gameObject()->SetPosition(position);
    LiveAward live{view, format(amount), amount, dollar};
    view->ShowOn(live.text, text, outline);
    m_live.push_back(std::move(live));
}

void HUDUIModul::CreatePanels() {
    topBar = CreatePanel("HUD/TopBar");
    floatAward = CreatePanel("HUD/FloatAward");
    fresherChecker = CreatePanel("HUD/FresherNotice");
}

void MainUIModul::CreatePanels() {
    getBallPanel = CreatePanel("MainUI/GetBall");
    evaluatePanel = CreatePanel("MainUI/EvaluatePanel");
}

void SecondUIModul::CreatePanels() {
    fruitPanel = CreatePanel("SecondUI/FruitPanel");
    redeemPanel = CreatePanel("SecondUI/Redeem");
    turntablePanel = CreatePanel("SecondUI/Turntable");
    menuPanel = CreatePanel("SecondUI/MenuPanel");
    settingPanel = CreatePanel("SecondUI/SettingPanel");
    transactionPanel = CreatePanel("SecondUI/Transaction");
    feverPanel = CreatePanel("SecondUI/FeverPanel");
}

void NoticeModul::CreatePanels() {
    if (auto* o = CreatePanel("NoticeUI/LoadingPanel")) loadingPanel = o->GetComponent<LoadingPanel>();
    updatePanel = CreatePanel("NoticeUI/Update");
    if (updatePanel) {
        for (const auto& c : updatePanel->Components())
            if (auto* target = dynamic_cast<IIgnoreUpdateTarget*>(c.get()))
                target->SetIgnoreUpdateAction([this] { IngroeUpdateEvent(); });
    }
    if (auto* o = CreatePanel("NoticeUI/GlobalNotice")) globalNotice = o->GetComponent<GlobalNoticePanel>();
    if (auto* o = CreatePanel("NoticeUI/GlobalLoading")) globalLoadingRing = o->GetComponent<GlobalLoadingPanel>();
    if (auto* o = CreatePanel(QuitPanel::TEMPLATE)) quitPanel = o->GetComponent<QuitPanel>();
}

// One handler for the whole program rather than one for each module, so it can be installed before
// a NoticeModul exists.
std::function<void()>& NoticeModul::IgnoreUpdateHandler() {
    static std::function<void()> handler;
    return handler;
}

void NoticeModul::SetIgnoreUpdateHandler(std::function<void()> handler) { IgnoreUpdateHandler() = std::move(handler); }

void NoticeModul::IngroeUpdateEvent() {
    if (auto& handler = IgnoreUpdateHandler()) handler();
    else common::LogWarning("NoticeModul: no login report to send after a skipped update");
}

}  // namespace ui
