/*
 * Logs a failed argument read with its command, zero-based position and fault, as in "UI command
 * ShowNotice (10017): argument 0 is missing".
 */
#include "ui/ui_args.hpp"

#include "common/log.hpp"

namespace ui {

void UIArgs::ReportBad(std::size_t index, const std::string& what) const {
    // Kept when no command was set; UICommandRegistry::Call sets one before it runs the handlers.
    std::string name = "(direct call)";
    if (m_command) {
        name = std::string(UICommandName(*m_command)) + " (" +
               std::to_string(static_cast<int>(*m_command)) + ")";
    }
    common::LogError("UI command " + name + ": argument " + std::to_string(index) + " is " + what +
                     "; the handler ignores this command");
}

}  // namespace ui
