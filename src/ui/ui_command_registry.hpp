// The command registry behind UIManager.RegisterCMD / CallUICmd: for each
// command an ordered list of handlers, run in registration order. There is
// no duplicate check (registering twice runs twice). The handler count is
// read again before each call, so a handler registered during dispatch runs
// in the same pass. A command nobody registered for is ignored silently.
// Main thread only; the registry lives for the whole run.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "ui/ui_args.hpp"
#include "ui/ui_commands.hpp"

namespace ui {

using UIHandler = std::function<void(const UIArgs&)>;
using UIHandlerId = std::uint64_t;

class UICommandRegistry {
public:
    static UIHandlerId Register(UICommands command, UIHandler handler);
    static void Unregister(UICommands command, UIHandlerId id);
    static void Call(UICommands command, const UIArgs& args = {});
    static std::size_t HandlerCount(UICommands command);

    // Sees every command sent, handled or not (the headless trace uses it).
    using Observer = std::function<void(UICommands)>;
    static void SetObserver(Observer observer);

    // Forgets every handler (between tests and scene reloads).
    static void Clear();

private:
    struct Entry {
        UIHandlerId id;
        UIHandler handler;
    };
    static std::map<UICommands, std::vector<Entry>>& Table();
};

}  // namespace ui
