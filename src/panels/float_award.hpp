// FloatAward: a won prize as a floating label (+1200, +0.5, +3) that rises,
// waits and then flies into the counter it feeds, or vanishes while award
// particles fly there; the completion action runs when the label is done, so
// a prize credited in it moves the balance as the label arrives. A panel of
// the HUD layer, driven by GetFloatAward and GetSlotFloatAward.
#pragma once

#include "common/color.hpp"
#include "engine/tween/sequence.hpp"
#include "ui/ui_args.hpp"
#include "ui/ui_base_element.hpp"

namespace engine {
class Image;
class Text;
class TextGradient;
}  // namespace engine

namespace play {
class SlotsAwardEffectParticle;
}

namespace ui {
class HUDUIModul;
}

namespace panels {

class FloatAward : public ui::UIBaseElement {
public:
    static constexpr const char* EFFECT_PATH = "Prefabs/Award/SlotAwardEffect_par";
    // The ball count's text under the ball-energy view.
    static constexpr const char* BALL_COUNT_PATH = "Panel/root/Image/fill_text";

    ui::HUDUIModul* Mgr = nullptr;
    engine::GameObject* coinFloat = nullptr;
    engine::GameObject* dollarFloat = nullptr;
    engine::GameObject* slotFloat = nullptr;
    engine::Image* coinIconImg = nullptr;
    engine::Image* dollarIconImg = nullptr;
    engine::Image* slotIconImg = nullptr;
    engine::Text* coinText = nullptr;
    engine::Text* dollarText = nullptr;
    engine::Text* slotText = nullptr;
    engine::GameObject* coinFloatOrgPos = nullptr;
    engine::GameObject* dollarFloatOrgPos = nullptr;
    engine::GameObject* slotFloatOrgPos = nullptr;
    play::SlotsAwardEffectParticle* awardEffect = nullptr;
    // Seconds a label waits before it leaves (a scene setting).
    float interval1 = 0.6f;

    void ReadFields(const engine::Fields& fields) override;
    void InitElement(engine::GameObject* parent) override;

    void GetSlotAward(int kind, const std::string& amount, ui::UIAction action, bool skip);
    void GetAward(float coins, float dollars, ui::UIAction action);

    // Where the particles of a prize kind fly (null when that counter is missing).
    engine::GameObject* ParticleTarget(int kind) const;

private:
    void Home(engine::GameObject* label, engine::GameObject* anchor);
    engine::Sequence Rise(engine::GameObject* label, engine::GameObject* target);
    static void Paint(engine::Text* text, common::Color top, common::Color bottom);
};

}  // namespace panels
