/*
 * Keeps one program-wide map from type name to factory: registration fills it, and creation looks
 * a name up, runs its factory and stamps the matched name on the new component.
 */
#include "engine/scene/component_registry.hpp"

#include "common/log.hpp"
#include "engine/scene/component.hpp"

#include <map>

namespace engine {
namespace {

// Built on the first call, so it exists whenever a caller reaches it; std::less<> lets a
// string_view be looked up without making a string.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Table() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> table;
    return table;
}

}  // namespace

void ComponentRegistry::RegisterFactory(std::string name, Factory factory) {
    auto& table = Table();
    // Has to read name before the next line moves it away.
    if (table.count(name)) common::LogWarning("component type \"" + name + "\" registered again");
    table[std::move(name)] = std::move(factory);
}

bool ComponentRegistry::IsRegistered(std::string_view name) { return Table().find(name) != Table().end(); }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Table().find(name);
    if (it == Table().end()) return nullptr;
    auto made = it->second();
    if (made) made->m_typeName = it->first;
    return made;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, f] : Table()) names.push_back(name);
    return names;
}

}  // namespace engine
