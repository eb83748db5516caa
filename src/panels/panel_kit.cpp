/*
 * Null-tolerant helpers over the scene, the UI and the platform singletons, which let a panel run
 * with children or services absent. A panel binds its children through BindObject, which logs a
 * failed lookup and returns null; the setters and OnClick then skip null pointers. The fades build
 * and return a tween sequence, while the argument readers turn loosely typed command arguments
 * into text, int or bool. ClonePattern works from the panel's template rather than from its live
 * children. Nothing here keeps state between calls.
 */
#include "panels/panel_kit.hpp"

#include "common/log.hpp"
#include "common/text_format.hpp"
#include "economy/game_manager.hpp"
#include "economy/reward_datas.hpp"
#include "platform/appsflyer_center.hpp"
#include "engine/engine.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/template.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "platform/qz_utils.hpp"
#include "support/common.hpp"
#include "ui/res_load.hpp"
#include "ui/text_getter.hpp"
#include "common/number_format.hpp"
#include "ui/ui_args.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

// A null root takes the same route as a missing child: one error line, then null.
engine::GameObject* BindObject(engine::GameObject* root, std::string_view path, std::string_view owner) {
    engine::GameObject* found = root ? root->Find(path) : nullptr;
    if (!found) common::LogError(std::string(owner) + ": no " + std::string(path));
    return found;
}

// Being outside the Bind template, it spares the header the logging include.
void LogMissingComponent(engine::GameObject* found, std::string_view path, std::string_view owner) {
    (void)found;
    common::LogError(std::string(owner) + ": " + std::string(path) + " lacks the expected component");
}

void PlayClickSound() { support::Common::PlaySoundEffect("Game:ui_button1"); }

// Each call adds a subscription, so wiring the same button twice would run both actions on one
// click. An empty action still plays the sound.
void OnClick(engine::Button* button, std::function<void()> action) {
    if (!button) return;
    button->OnClick().Subscribe([action = std::move(action)] {
        PlayClickSound();
        if (action) action();
    });
}

void SetText(engine::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

void SetActive(engine::Component* component, bool active) {
    if (component) component->gameObject()->SetActive(active);
}

void SetInteractable(engine::Button* button, bool on) {
    if (button) button->SetInteractable(on);
}

std::string GameText(int key) { return ui::TextGetter::Get(key); }

std::string GameText(int key, common::FormatArg arg0) { return common::FormatText(ui::TextGetter::Get(key), {std::move(arg0)}); }

engine::SpritePtr RewardIcon(const std::string& name) {
    if (engine::SpritePtr icon = economy::RewardDatas::GetRewardIcon(name)) return icon;
    // The atlas is loaded by the game manager; panels shown before it (or in
    // a bare scene) read the same sprite by path.
    return engine::Resources::LoadSprite(std::string(economy::RewardDatas::ICON_ATLAS) + "/" + name);
}

engine::SpritePtr PanelSprite(const std::string& path) { return ui::ResLoad::GetSprite(path); }

void TrackEvent(const std::string& eventName) { platform::QzUtils::TrackEvent(eventName); }

// Passes when the game manager or its attribution centre is absent, so only a centre that exists
// can answer no.
bool InstallConfirmed() {
    economy::GameManager* game = economy::GameManager::Instance;
    return !game || !game->appsflyerCenter || game->appsflyerCenter->CheckIOSAppsflyerResult();
}

// Without a centre, the native library's own organic flag decides.
bool InstallIsOrganic() {
    economy::GameManager* game = economy::GameManager::Instance;
    if (!game || !game->appsflyerCenter) return platform::QzUtils::Organic();
    return game->appsflyerCenter->appsflyerResult == platform::AppsFlyerResult::organic;
}

common::Color BackdropColor() {
    if (ui::UIManager* mgr = ui::UIManager::Instance()) return mgr->BlackMaskColor;
    return {0.05f, 0.03f, 0.12f, 0.72f};
}

engine::Sequence FadeCardIn(engine::GameObject* owner, engine::CanvasGroup* card, engine::Image* backdrop) {
    engine::Sequence seq = owner->GetEngine().Tweens().CreateSequence();
    if (card) {
        // The starting value is set at once, so the fade begins from transparent whatever alpha
        // the card had before.
        card->SetAlpha(0);
        seq.Append(card->TweenFade(1, 0.15f));
    }
    if (backdrop) {
        backdrop->SetColor({0, 0, 0, 0});
        // Join runs this beside the card fade, so opening takes 0.3 s in total and not 0.15 + 0.3
        // = 0.45 s.
        seq.Join(backdrop->TweenColor(BackdropColor(), 0.3f));
    }
    seq.SetLink(owner->Token());
    return seq;
}

engine::Sequence FadeCardOut(engine::GameObject* owner, engine::CanvasGroup* card, engine::Image* backdrop,
                             std::function<void()> done) {
    engine::Sequence seq = owner->GetEngine().Tweens().CreateSequence();
    if (card) seq.Append(card->TweenFade(0, 0.15f));
    if (backdrop) seq.Join(backdrop->TweenColor({0, 0, 0, 0}, 0.15f));
    // Appended rather than joined, so done runs after both fades have ended; with neither a card
    // nor a backdrop it is the sequence's sole step.
    seq.AppendCallback(std::move(done));
    seq.SetLink(owner->Token());
    return seq;
}

}  // namespace panels

namespace panels {

// any_cast matches only the exact stored type, hence one test per type; an unsigned or short
// value, for instance, falls through to the empty text. A null C string gives the empty text too.
std::string ArgText(const ui::UIArgs& args, std::size_t index) {
    if (index >= args.Length()) return "";
    const std::any& raw = args.Raw(index);
    if (auto p = std::any_cast<std::string>(&raw)) return *p;
    if (auto p = std::any_cast<const char*>(&raw)) return *p ? *p : "";
    if (auto p = std::any_cast<int>(&raw)) return std::to_string(*p);
    if (auto p = std::any_cast<long long>(&raw)) return std::to_string(*p);
    if (auto p = std::any_cast<long>(&raw)) return std::to_string(*p);
    if (auto p = std::any_cast<float>(&raw)) return common::FloatText(*p);
    if (auto p = std::any_cast<double>(&raw)) return common::DoubleText(*p);
    if (auto p = std::any_cast<bool>(&raw)) return *p ? "True" : "False";
    return "";
}

bool ArgInt(const ui::UIArgs& args, std::size_t index, int& out) {
    if (args.Is<int>(index)) return args.Read(index, out);
    const std::string text = ArgText(args, index);
    if (text.empty()) return false;
    try {
        std::size_t used = 0;
        const long value = std::stol(text, &used);
        // stol stops at the first character it cannot use: "12" uses 2 of 2 characters and is
        // accepted, "12px" uses 2 of 4 and is refused with out untouched.
        if (used != text.size()) return false;
        out = static_cast<int>(value);
        return true;
    } catch (const std::exception&) {
        // stol throws when the text does not start with a number, as with "True", or when the
        // number overflows a long.
        return false;
    }
}

// Only a stored bool counts: the text "True" or the int 1 yields fallback.
bool ArgBool(const ui::UIArgs& args, std::size_t index, bool fallback) {
    bool value = fallback;
    if (args.Is<bool>(index)) args.Read(index, value);
    return value;
}

}  // namespace panels

namespace panels {

engine::GameObject* ClonePattern(engine::GameObject* panelRoot, std::string_view path, engine::GameObject* parent) {
    std::shared_ptr<const engine::Template> node = panelRoot ? panelRoot->Source() : nullptr;
    std::string_view rest = path;
    // Takes one path segment per turn: "root/list/row" looks up root, then list, then row. A
    // missing child makes node null and ends the walk; an empty path leaves the panel's own
    // template as the pattern.
    while (node && !rest.empty()) {
        const auto slash = rest.find('/');
        node = node->Child(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    if (!node) {
        common::LogError("no pattern " + std::string(path) + " in the panel's template");
        return nullptr;
    }
    return panelRoot->GetEngine().Instantiate(node, parent);
}

}  // namespace panels
