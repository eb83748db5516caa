/*
 * Keeps one process-wide table from command to handlers and runs a command's handlers one after
 * another, inside the caller's call. Register hands out the id that Unregister needs; Call shows
 * the command to the observer, stamps it on the arguments and then walks the list.
 */
#include "ui/ui_command_registry.hpp"

#include <algorithm>

namespace ui {
namespace {
// Raised before use, so the first id is 1 and 0 is not given out. Clear does not reset it, so an
// old id cannot match a newer handler.
UIHandlerId g_nextId = 0;
UICommandRegistry::Observer& ObserverSlot() {
    static UICommandRegistry::Observer observer;
    return observer;
}
}  // namespace

std::map<UICommands, std::vector<UICommandRegistry::Entry>>& UICommandRegistry::Table() {
    static std::map<UICommands, std::vector<Entry>> table;
    return table;
}

UIHandlerId UICommandRegistry::Register(UICommands command, UIHandler handler) {
    const UIHandlerId id = ++g_nextId;
    Table()[command].push_back(Entry{id, std::move(handler)});
    return id;
}

// The id is looked for under this command alone; an unknown id or command changes nothing.
void UICommandRegistry::Unregister(UICommands command, UIHandlerId id) {
    auto it = Table().find(command);
    if (it == Table().end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; }),
               list.end());
}

void UICommandRegistry::Call(UICommands command, const UIArgs& args) {
    // Comes before the lookup, because the return below would hide commands without handlers from
    // the observer.
    if (auto& observer = ObserverSlot()) observer(command);
    auto it = Table().find(command);
    if (it == Table().end()) return;
    args.SetCommand(command);
    // Index loop with the size read each time; the handler is copied first
    // because a handler may register more handlers and move the list.
    for (std::size_t i = 0; i < Table()[command].size(); ++i) {
        UIHandler handler = Table()[command][i].handler;
        if (handler) handler(args);
    }
}

std::size_t UICommandRegistry::HandlerCount(UICommands command) {
    auto it = Table().find(command);
    return it == Table().end() ? 0 : it->second.size();
}

void UICommandRegistry::SetObserver(Observer observer) { ObserverSlot() = std::move(observer); }

void UICommandRegistry::Clear() { Table().clear(); }

}  // namespace ui
