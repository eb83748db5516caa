// The five UI layers. Each layer template's root carries one module; the UI
// manager creates the layers in the order world, HUD, main, second, notice
// and calls InitModul on each. A module makes its panels from their
// templates under "Prefabs/UI/" (a template that does not exist yet is
// skipped with a warning naming its path), then calls InitElement on every
// active panel element under the layer, depth first — that is where panels
// subscribe to their commands.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/color.hpp"
#include "common/vector.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class Canvas;
}

namespace ui {

class UIManager;
class UIBaseElement;
class LoadingPanel;
class GlobalNoticePanel;
class GlobalLoadingPanel;
class AwardEffect;
class QuitPanel;

class UILayerModul : public engine::Component {
public:
    UIManager* Mgr() const { return m_mgr; }
    // Every panel element under the layer (active or not), depth first.
    std::vector<UIBaseElement*> GetUIElements() const;
    engine::Canvas* GetCanvas() const;

    void InitModul(UIManager* mgr);

protected:
    // Creates the layer's panels (step 3 of the layer start).
    virtual void CreatePanels() {}
    // Whether the layer's surface is put through the main camera before its
    // panels are made (all but the world and notice layers).
    virtual bool UsesCameraFirst() const { return true; }
    // Called once every panel is initialised.
    virtual void AfterInit() {}

    // The panel at "Prefabs/UI/" + path under this layer, or null with a warning.
    engine::GameObject* CreatePanel(const std::string& path);
    void UseMainCamera();

private:
    UIManager* m_mgr = nullptr;
};

class WorldUIModul : public UILayerModul {
public:
    // The amount shown over a cleared bubble, at a world position.
    void ShowBlockAwardEffect(common::Vec3 position, const std::string& amount, common::Color textColor,
                              common::Color outlineColor);
    void ShowBlockAwardEffect(common::Vec3 position, const std::string& amount);
    // What one cleared bubble paid, over where it was: coins grouped as the
    // top bar shows them, dollars with their sign and two decimals. The
    // bubbles of a shot clear side by side, closer than their labels are
    // wide, so a label that would overlap a live one of the same kind is added
    // into it ("30" where three "10"s would pile up) and one that would
    // overlap a label of the other kind goes just above it.
    void ShowClearedAward(common::Vec3 position, double amount, bool dollar);

protected:
    bool UsesCameraFirst() const override { return false; }
    void AfterInit() override { UseMainCamera(); }

private:
    struct LiveAward {
        AwardEffect* view = nullptr;
        std::string text;  // what it shows: a view handed out again shows something else
        double amount = 0;
        bool dollar = false;
    };
    // Half the width and the height of `text` on a label, in world units.
    common::Vec2 AwardExtent(const AwardEffect& view, const std::string& text) const;
    // The live label that one showing `shown` at `at` would overlap, if any.
    LiveAward* OverlappedLabel(common::Vec3 at, const std::string& shown);
    std::vector<LiveAward> m_live;
};

class HUDUIModul : public UILayerModul {
public:
    engine::GameObject* topBar = nullptr;
    engine::GameObject* floatAward = nullptr;
    engine::GameObject* fresherChecker = nullptr;

protected:
    void CreatePanels() override;
};

class MainUIModul : public UILayerModul {
public:
    engine::GameObject* getBallPanel = nullptr;
    engine::GameObject* evaluatePanel = nullptr;

protected:
    void CreatePanels() override;
};

class SecondUIModul : public UILayerModul {
public:
    engine::GameObject* fruitPanel = nullptr;
    engine::GameObject* redeemPanel = nullptr;
    engine::GameObject* turntablePanel = nullptr;
    engine::GameObject* menuPanel = nullptr;
    engine::GameObject* settingPanel = nullptr;
    engine::GameObject* transactionPanel = nullptr;
    engine::GameObject* feverPanel = nullptr;

protected:
    void CreatePanels() override;
};

// Implemented by the update dialog: it runs the given action when the player
// skips an optional update.
class IIgnoreUpdateTarget {
public:
    virtual ~IIgnoreUpdateTarget() = default;
    virtual void SetIgnoreUpdateAction(std::function<void()> action) = 0;
};

class NoticeModul : public UILayerModul {
public:
    LoadingPanel* loadingPanel = nullptr;
    engine::GameObject* updatePanel = nullptr;
    GlobalNoticePanel* globalNotice = nullptr;
    GlobalLoadingPanel* globalLoadingRing = nullptr;
    // Asked by the back key on the bare board (over every other notice).
    QuitPanel* quitPanel = nullptr;

    // Skipping an optional update: sends the login report (installed by the
    // message centre through SetIgnoreUpdateHandler).
    void IngroeUpdateEvent();
    static void SetIgnoreUpdateHandler(std::function<void()> handler);

protected:
    bool UsesCameraFirst() const override { return false; }
    void CreatePanels() override;

private:
    static std::function<void()>& IgnoreUpdateHandler();
};

}  // namespace ui
