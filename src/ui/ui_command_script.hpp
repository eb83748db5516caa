// UICommandScript: sends UI commands at set times, from its fields. It lets a
// scene show the notice layer at work (the showcase scene) without the
// server conversation:
//
//   {"type": "UICommandScript", "steps": [
//       {"time": 0.1, "cmd": "LoadingProgress", "args": [1.0, 3.0]},
//       {"time": 1.2, "cmd": "ShowNotice", "args": ["Hello"]}]}
//
// Arguments: numbers become floats, booleans bools, texts strings.
#pragma once

#include <vector>

#include "engine/scene/component.hpp"
#include "ui/ui_args.hpp"

namespace ui {

class UICommandScript : public engine::Component {
public:
    struct Step {
        float time = 0;
        UICommands cmd{};
        std::vector<std::any> args;
    };

    void ReadFields(const engine::Fields& fields) override;
    void Start() override;
    const std::vector<Step>& Steps() const { return m_steps; }

private:
    std::vector<Step> m_steps;
};

}  // namespace ui
