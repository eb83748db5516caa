// Component types by name, so template and scene files can say
// {"type": "SpriteRenderer"}. The engine registers its own components when
// the first Engine is made; the game registers its components once at
// start-up (explicit calls, never static initialisers: a static library
// drops objects nothing refers to, and the registration with them).
//
//   engine::ComponentRegistry::Register<TouchInput>("TouchInput");
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <typename T>
    static void Register(std::string name) {
        RegisterFactory(std::move(name), [] { return std::unique_ptr<Component>(new T()); });
    }
    // Registering a name again replaces its factory (with a warning).
    static void RegisterFactory(std::string name, Factory factory);
    static bool IsRegistered(std::string_view name);
    // Null for an unknown name. The component's TypeName is the name.
    static std::unique_ptr<Component> Create(std::string_view name);
    static std::vector<std::string> Names();

    // The engine's own components (SpriteRenderer, Image, Button, ...); safe
    // to call more than once.
    static void RegisterEngineComponents();
};

}  // namespace engine
