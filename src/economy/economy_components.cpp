#include "economy/economy_components.hpp"

#include "economy/game_manager.hpp"
#include "economy/prop_time_logic.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/scene/component_registry.hpp"

namespace economy {

void RegisterEconomyComponents() {
    using engine::ComponentRegistry;
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<GameManager>("GameManager");
    ComponentRegistry::Register<StatisticModul>("StatisticModul");
    ComponentRegistry::Register<PropTimeLogic>("PropTimeLogic");
}

}  // namespace economy
