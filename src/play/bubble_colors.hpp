// BubbleColors: the tint of each bubble type, set in the scene. Used for the
// aim path, the landing marker and the pop particles.
#pragma once

#include "board/node_type.hpp"
#include "common/color.hpp"
#include "engine/scene/component.hpp"

namespace play {

class BubbleColors : public engine::Component {
public:
    common::Color redColor{0.93f, 0.23f, 0.23f, 1};
    common::Color yelloColor{0.97f, 0.79f, 0.16f, 1};
    common::Color greenColor{0.30f, 0.76f, 0.23f, 1};
    common::Color blueColor{0.18f, 0.56f, 0.91f, 1};
    common::Color purpleColor{0.63f, 0.32f, 0.90f, 1};
    common::Color orangeColor{1.0f, 0.54f, 0.12f, 1};
    common::Color anyColor{1.0f, 0.55f, 0.85f, 1};
    common::Color bombColor{0.35f, 0.36f, 0.45f, 1};

    // White for a type without a colour (and when no palette is in the scene).
    static common::Color GetBubbleColor(BubblesCore::NodeType type);

    void ReadFields(const engine::Fields& f) override;
    void Awake() override;
    void OnDestroy() override;
    ~BubbleColors() override;

private:
    static inline BubbleColors* s_instance = nullptr;
};

}  // namespace play
