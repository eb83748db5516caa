// How the game installs its own start-up without the app's run loop knowing
// the game: the game layer registers named starts ("game" for a normal run,
// "offline" for --offline) once at start-up; the run loop runs the one that
// fits when no --scene was given, and falls back to an example scene when
// none is registered.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Engine;

struct GameStartContext {
    Engine& engine;
    bool offline = false;
    std::string traceFile;
};

class GameStart {
public:
    // The start returns false when it could not open its first scene.
    using Hook = std::function<bool(GameStartContext&)>;
    static void Register(const std::string& name, Hook hook);
    static bool Has(const std::string& name);
    // False when no start of that name is registered or it failed.
    static bool Run(const std::string& name, GameStartContext& context);
};

}  // namespace engine
