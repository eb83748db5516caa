/*
 * Turns a scene's list of timed commands into steps and, at Start, schedules each with Invoke so
 * that it goes out through UIManager::CallUICmd. Entries that are not objects or that name an
 * unknown command are dropped, and the rest keep their order.
 */
#include "ui/ui_command_script.hpp"

#include "common/log.hpp"
#include "engine/scene/fields.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

void UICommandScript::ReadFields(const engine::Fields& f) {
    m_steps.clear();
    const common::Json* steps = f.Get("steps");
    if (!steps || !steps->is_array()) return;
    for (const auto& s : *steps) {
        if (!s.is_object()) continue;
        Step step;
        step.time = s.value("time", 0.0f);
        const std::string name = s.value("cmd", std::string());
        const UICommands* cmd = nullptr;
        // The match is exact and case-sensitive. ConnectionRetry is not in this list, so a script
        // cannot send it.
        for (const UICommands& c : kAllUICommands)
            if (UICommandName(c) == name) cmd = &c;
        if (!cmd) {
            common::LogWarning("UICommandScript: unknown command \"" + name + "\"");
            continue;
        }
        step.cmd = *cmd;
        if (auto a = s.find("args"); a != s.end() && a->is_array()) {
            for (const auto& v : *a) {
                if (v.is_boolean()) step.args.emplace_back(v.get<bool>());
                else if (v.is_number()) step.args.emplace_back(v.get<float>());
                else if (v.is_string()) step.args.emplace_back(v.get<std::string>());
            }
        }
        m_steps.push_back(std::move(step));
    }
}

void UICommandScript::Start() {
    // The lambda copies the command and its arguments, so a pending call does not depend on
    // m_steps.
    for (const Step& step : m_steps)
        Invoke(step.time, [cmd = step.cmd, args = step.args] { UIManager::CallUICmd(cmd, UIArgs(args)); });
}

}  // namespace ui
