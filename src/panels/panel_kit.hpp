// The small kit every game panel is built from: binding children by path
// (a missing child is logged with the panel's name and the path, and the
// panel keeps working without it), buttons that answer with the click sound,
// the dim-and-fade open and close of modal cards, reward icons, analytics
// events and the texts of the text table.
//
// Panels bind once in InitElement and keep the typed pointers (never look a
// path up per frame). Everything here runs on the main thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/color.hpp"
#include "common/text_format.hpp"
#include "engine/resources/sprite.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/tween/sequence.hpp"
#include "ui/text_ids.hpp"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace panels {

// The object at `path` under `root`, or null after an error line naming
// `owner` and the path.
engine::GameObject* BindObject(engine::GameObject* root, std::string_view path, std::string_view owner);

void LogMissingComponent(engine::GameObject* found, std::string_view path, std::string_view owner);

template <typename T>
T* Bind(engine::GameObject* root, std::string_view path, std::string_view owner) {
    engine::GameObject* found = BindObject(root, path, owner);
    if (!found) return nullptr;
    T* component = found->GetComponent<T>();
    if (!component) LogMissingComponent(found, path, owner);
    return component;
}

// Wires a button: the click sound, then the action. Null buttons are skipped.
void OnClick(engine::Button* button, std::function<void()> action);
void PlayClickSound();

void SetText(engine::Text* text, const std::string& value);
void SetActive(engine::GameObject* object, bool active);
void SetActive(engine::Component* component, bool active);
void SetInteractable(engine::Button* button, bool on);

// The text of the text table under `key` (a ui::TextId), with {0} filled when given.
std::string GameText(int key);
std::string GameText(int key, common::FormatArg arg0);

// A reward icon by name ("chip_icon", "fruit7_icon"): from the reward-icon
// atlas, or null after a warning.
engine::SpritePtr RewardIcon(const std::string& name);
// A sprite under "DynamicSprites/" ("MainUI/Turntable/free").
engine::SpritePtr PanelSprite(const std::string& path);

// An analytics event through the native library.
void TrackEvent(const std::string& eventName);

// Whether the install counts as confirmed by attribution (redeem and fruits
// are only offered then); always on Android and on the desktop.
bool InstallConfirmed();
// Whether the attribution result is organic.
bool InstallIsOrganic();

// The dim-and-fade of a modal card: the card's group from transparent to
// opaque in 0.15 s while the backdrop darkens to the UI manager's backdrop
// colour in 0.3 s; the close fades both out in 0.15 s and then runs `done`.
engine::Sequence FadeCardIn(engine::GameObject* owner, engine::CanvasGroup* card, engine::Image* backdrop);
engine::Sequence FadeCardOut(engine::GameObject* owner, engine::CanvasGroup* card, engine::Image* backdrop,
                             std::function<void()> done);
common::Color BackdropColor();

}  // namespace panels

namespace ui {
class UIArgs;
}

namespace panels {

// The text form of argument `index` (a text as it is, a number as the game
// writes numbers), or "" when it is missing or of another kind.
std::string ArgText(const ui::UIArgs& args, std::size_t index);
// The argument read as a whole number: an int, or a text holding one.
bool ArgInt(const ui::UIArgs& args, std::size_t index, int& out);
// An optional bool argument: `fallback` when absent.
bool ArgBool(const ui::UIArgs& args, std::size_t index, bool fallback);

}  // namespace panels

namespace panels {

// A fresh copy of the pattern object at `path` under `panelRoot` (a row, a
// card), built from the panel's own template and put under `parent`; null
// after an error line when the panel was not made from a template or has no
// such child.
engine::GameObject* ClonePattern(engine::GameObject* panelRoot, std::string_view path, engine::GameObject* parent);

}  // namespace panels
