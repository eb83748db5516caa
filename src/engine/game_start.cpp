/*
 * Keeps start-up hooks in a map by name and runs one on request.
 */
#include "engine/game_start.hpp"

#include <map>

namespace engine {
namespace {
std::map<std::string, GameStart::Hook>& Hooks() {
    static std::map<std::string, GameStart::Hook> hooks;
    return hooks;
}
}  // namespace

// Registering a name again replaces its hook.
void GameStart::Register(const std::string& name, Hook hook) { Hooks()[name] = std::move(hook); }

bool GameStart::Has(const std::string& name) { return Hooks().count(name) > 0; }

// An empty hook counts as a failed start instead of being called.
bool GameStart::Run(const std::string& name, GameStartContext& context) {
    auto it = Hooks().find(name);
    return it != Hooks().end() && it->second && it->second(context);
}

}  // namespace engine
