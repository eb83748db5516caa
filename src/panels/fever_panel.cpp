#include "panels/fever_panel.hpp"

#include <charconv>
#include <cmath>
#include <optional>

#include "common/number_format.hpp"

#include "engine/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "panels/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

namespace {
constexpr const char* kOwner = "FeverPanel";

// The summary's figures arrive as texts; shown as every other count is. A
// text that is not a finite number is shown as it came.
std::optional<double> Number(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}
std::string Grouped(const std::string& text) {
    const auto value = Number(text);
    return value ? common::FormatN0(*value) : text;
}
std::string Dollars(const std::string& text) {
    const auto value = Number(text);
    return value ? common::FormatDollars(*value) : text;
}
}  // namespace

void FeverPanel::InitElement(engine::GameObject*) {
    engine::GameObject* self = gameObject();
    scoreText = Bind<engine::Text>(self, "root/panel/Score", kOwner);
    chipText = Bind<engine::Text>(self, "root/panel/Coin/Text", kOwner);
    moneyText = Bind<engine::Text>(self, "root/panel/Money/Text", kOwner);
    _blackMask = Bind<engine::Image>(self, "blackMask", kOwner);
    _panelCg = Bind<engine::CanvasGroup>(self, "root/panel", kOwner);
    SetMaskControl(true);
    RegisterCMD(ui::UICommands::ShowFeverPanel, [this](const ui::UIArgs& args) {
        ShowFeverPanel(ArgText(args, 0), ArgText(args, 1), ArgText(args, 2));
    });
    self->SetActive(false);
}

void FeverPanel::ShowFeverPanel(const std::string& score, const std::string& coins, const std::string& dollars) {
    SetText(scoreText, GameText(ui::kTextScore, Grouped(score)));
    SetText(chipText, Grouped(coins));
    SetText(moneyText, Dollars(dollars));
    OpenUI();
    gameObject()->SetActive(true);
    FadeCardIn(gameObject(), _panelCg, _blackMask);
    m_autoClose.Kill();
    m_autoClose = Invoke(SHOW_SECONDS, [this] { CloseUI(); });
}

void FeverPanel::CloseUI() {
    ui::UIBaseElement::CloseUI();
    // A close before the timer fires must cancel it, or it could cut short the next showing.
    m_autoClose.Kill();
    FadeCardOut(gameObject(), _panelCg, _blackMask, [this] { gameObject()->SetActive(false); });
}

}  // namespace panels
