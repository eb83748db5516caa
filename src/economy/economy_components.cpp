/*
 * Registers the economy's component classes with the engine's ComponentRegistry, each under a text
 * name, and does so once however often it is called.
 */
#include "economy/economy_components.hpp"

#include "economy/game_manager.hpp"
#include "economy/health.hpp"
#include "economy/health_center.hpp"
#include "economy/prop_time_progress.hpp"
#include "economy/prop_time_logic.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/scene/component_registry.hpp"

namespace economy {

void RegisterEconomyComponents() {
    using engine::ComponentRegistry;
    // The flag is a plain bool without a lock, so first calls must not overlap on different
    // threads. Later calls return before touching the registry.
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<GameManager>("GameManager");
    ComponentRegistry::Register<StatisticModul>("StatisticModul");
    ComponentRegistry::Register<PropTimeLogic>("PropTimeLogic");
    ComponentRegistry::Register<HealthCenter>("HealthCenter");
    ComponentRegistry::Register<Health>("Health");
    ComponentRegistry::Register<PropTimeProgress>("PropTimeProgress");
    ComponentRegistry::Register<PropTimeProgressUI>("PropTimeProgressUI");
}

}  // namespace economy
