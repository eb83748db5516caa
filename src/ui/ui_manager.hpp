// UIManager: the one door from game logic to the screens. InitManager loads
// the common sprites, adds the award-text pool and builds the five layers
// (world, HUD, main, second, notice) from their templates; each layer makes
// its panels and initialises them, and the panels subscribe to numbered
// commands. Logic then only calls CallUICmd(command, args).
//
// The control-mask stack: every open of a modal panel pushes its object;
// while the stack holds anything the game manager's MaskControl is set and
// aiming ignores touches. The registry and the stack are static and live for
// the whole run (ResetForTests forgets them).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/color.hpp"
#include "engine/resources/sprite.hpp"
#include "engine/scene/component.hpp"
#include "support/i_manager.hpp"
#include "ui/ui_command_registry.hpp"

namespace ui {

class UIPool;
class AwardEffect;
class UIBaseElement;
class WorldUIModul;
class HUDUIModul;
class MainUIModul;
class SecondUIModul;
class NoticeModul;

class UIManager : public engine::Component, public support::IManager {
public:
    static constexpr const char* COMMON_SPRITES = "DynamicSprites/Common";

    static UIManager* Instance() { return _instance; }
    ~UIManager() override;

    void InitInstance() override;
    void InitManager() override;
    bool Started() const { return m_started; }

    // --- commands (forward to the registry)
    static UIHandlerId RegisterCMD(UICommands cmd, UIHandler handler);
    static void UnregisterCMD(UICommands cmd, UIHandlerId id);
    static void CallUICmd(UICommands cmd, const UIArgs& args = {});

    // --- control mask
    static void AddUIControlMask(engine::GameObject* uiobj);
    static void RemoveUIControlMaks();
    static std::size_t ControlMaskDepth() { return UIObjectStack().size(); }
    // Told true when the first modal panel opens and false when the last one
    // closes. The game manager sets it (to its MaskControl flag): it sits above
    // the UI, so the UI cannot name it. Unset, the mask blocks nothing.
    static void SetControlMaskListener(std::function<void(bool blocked)> listener);
    // Drops every handler and mask entry (between tests).
    static void ResetForTests();

    // --- award texts and sprites
    AwardEffect* GetAwardEffectPrefab(engine::GameObject* parent);
    void RecyclePrefab(AwardEffect* view);
    // The common sprite of that name, or null after "no sprite NAME".
    engine::SpritePtr GetSprite(const std::string& name) const;

    WorldUIModul* worldModul = nullptr;
    HUDUIModul* hud = nullptr;
    MainUIModul* mainUI = nullptr;
    SecondUIModul* secondUI = nullptr;
    NoticeModul* noticeModul = nullptr;
    UIBaseElement* healthUI = nullptr;
    UIPool* uiPool = nullptr;

    // Palette: scene settings, read by panels and effects.
    common::Color BlackMaskColor{0.05f, 0.03f, 0.12f, 0.72f};
    common::Color CoinColor{1.0f, 0.85f, 0.25f, 1};
    common::Color DollarColor{0.45f, 0.95f, 0.45f, 1};
    common::Color coinAwardEffectTopColor{1.0f, 0.96f, 0.55f, 1};
    common::Color coinAwardEffectBottomColor{1.0f, 0.66f, 0.12f, 1};
    common::Color dollarAwardEffectTopColor{0.80f, 1.0f, 0.62f, 1};
    common::Color dollarAwardEffectBottomColor{0.22f, 0.78f, 0.30f, 1};
    common::Color perfectTopColor{1.0f, 0.82f, 0.96f, 1};
    common::Color perfectBottomColor{0.86f, 0.36f, 0.95f, 1};
    common::Color outLineColor{0.30f, 0.16f, 0.05f, 1};
    common::Color effectCoinColor{1.0f, 0.88f, 0.30f, 1};
    common::Color effectdollerColor{0.55f, 1.0f, 0.50f, 1};
    common::Color effectOutlineCoinColor{0.45f, 0.22f, 0.02f, 1};
    common::Color effectOutlinedollerColor{0.05f, 0.32f, 0.10f, 1};
    // Seconds before the turntable shows its close control; the
    // configuration's "close_ad_delay" replaces it.
    float close_ad_delay = 2;

    void ReadFields(const engine::Fields& fields) override;
    void OnDestroy() override;

private:
    struct MaskEntry {
        engine::GameObject* object;
        std::string name;
    };
    static std::vector<MaskEntry>& UIObjectStack();
    void BuildLayers();
    void CreateHealth();

    static inline UIManager* _instance = nullptr;
    bool m_started = false;
};

}  // namespace ui
