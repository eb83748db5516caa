// TurntablePanel: the prize wheel, in two modes. The ordinary wheel follows a
// shot that won the luck draw: free once a day, otherwise a rewarded video.
// The lucky-free wheel opens from the top bar's wheel button and can be spun
// once a day after the day's bubbles are cleared.
//
// The prize is decided before the wheel moves: eight slots are drawn from the
// reward tables with the prize among them at a random slot k, and the resting
// angle is fixed then (about four turns on, the prize's slot within 20° of
// the pointer). The wheel spins up for AcceleateTime, keeps full speed for at
// least minTime, then eases onto that angle; the prize flies to the top bar,
// is credited when it arrives and is reported to the backend.
//
// Angles are degrees about z, counter-clockwise positive (so the wheel turns
// clockwise on screen by going negative). Slot i sits at -22.5 - 45 i.
// A modal panel of the second layer.
#pragma once

#include <vector>

#include "economy/reward.hpp"
#include "engine/resources/sprite.hpp"
#include "ui/ui_args.hpp"
#include "ui/ui_base_element.hpp"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace economy {
class StatisticModul;
}

namespace ui {
class SecondUIModul;
}

namespace panels {

class TurntableView;

class TurntablePanel : public ui::UIBaseElement {
public:
    // Where the wheel is; any state but None holds the turn and close buttons.
    enum class State {
        None = 0,      // idle, waiting for a press
        Start = 1,     // never entered: nothing moves to it
        Prepared = 2,  // spinning up, then at full speed for at least minTime
        End = 3,       // decelerating onto the prize's slot
    };

    static constexpr int ShowTableCount = 8;
    static constexpr float SlotAngle = 360.0f / ShowTableCount;

    ui::SecondUIModul* Mgr = nullptr;
    engine::Image* tableImage = nullptr;
    engine::GameObject* roolPointer = nullptr;
    engine::GameObject* roolPointerFollow = nullptr;
    engine::GameObject* roolZhuanshi = nullptr;
    engine::GameObject* pointer = nullptr;
    engine::Button* turnButton = nullptr;
    engine::Image* btnImg = nullptr;
    engine::Button* clsoeButton = nullptr;
    engine::Image* _blackMask = nullptr;
    engine::CanvasGroup* _panelCg = nullptr;
    engine::Text* tipsText = nullptr;
    engine::SpritePtr freeSprite, getSprite, claimedSprite, claimSprite;
    engine::SpritePtr panel1, panel2;
    std::vector<TurntableView*> tableViews;
    economy::Reward rewardData_new;
    bool isLuckyFreeTurn = false;
    bool isAdClick = false;
    economy::StatisticModul* _statisticModul = nullptr;
    float minTime = 1.8f;
    int velocity = 2000;
    float AcceleateTime = 1.0f;
    float factor = 0, turnTime = 0, tmpAngle = 0, endAngle = 0;
    // The slot the prize was put in for this opening.
    int prizeSlot = 0;

    void ReadFields(const engine::Fields& fields) override;
    void InitElement(engine::GameObject* parent) override;
    engine::Button* BackButton() const override { return clsoeButton; }
    void Update() override;

    void OpenTurntable(const ui::UIArgs& args);
    void OpenTurnTable_LuckyFree();
    void OpenUI() override;
    void CloseUI() override;
    void OnTurnClick();

    State CurrentState() const { return m_state; }
    void SetState(State state);
    bool Opened() const { return m_opened; }

    // The resting angle for the prize in slot k with the given jitter
    // (-20 … 20): about four clockwise turns, the slot under the pointer.
    static float EndAngleFor(int k, float jitter);

    // Test seam: replaces the draw of the prize's slot and the jitter.
    struct Draw {
        int slot;
        float jitter;
    };
    static inline std::function<Draw()> DrawOverride;

private:
    void Change2LuckyFreeUI();
    bool ShowAllReward_new();
    void TurnLuckyFree();
    void HandleTurnTableEnd();
    void ClearViews();
    void SetWheelAngle(float z);
    // Lights the prize's slot once it slows into the pointer's sector, so the
    // player sees what was won before the panel closes.
    void LightPrizeSlot();

    State m_state = State::None;
    bool m_prizeLit = false;
    bool m_opened = false;
    engine::GameObject* m_root = nullptr;
};

}  // namespace panels
