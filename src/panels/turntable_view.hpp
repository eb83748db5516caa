// TurntableView: one slot of the prize wheel — the prize's icon and amount,
// laid along the slot's own "up" from the wheel's centre, so turning the view
// by the slot's angle puts it in its sector.
#pragma once

#include "engine/scene/component.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace panels {

class TurntableView : public engine::Component {
public:
    static constexpr const char* TEMPLATE = "SecondUI/TurntableView";

    engine::Image* rewardIcon = nullptr;
    engine::Text* rewardText = nullptr;
    // The sector's highlight, shown on the won slot (hidden in the template).
    engine::GameObject* glow = nullptr;

    void Awake() override;
};

}  // namespace panels
