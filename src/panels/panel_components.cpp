#include "panels/panel_components.hpp"

#include "engine/scene/component_registry.hpp"
#include "panels/evaluate_panel.hpp"
#include "panels/fever_panel.hpp"
#include "panels/float_award.hpp"
#include "panels/fresher_checker.hpp"
#include "panels/menu_panel.hpp"
#include "panels/setting_panel.hpp"
#include "panels/top_bar.hpp"
#include "panels/update_panel.hpp"

namespace panels {

void RegisterPanelComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<TopBar>("TopBar");
    ComponentRegistry::Register<FloatAward>("FloatAward");
    ComponentRegistry::Register<FresherChecker>("FresherChecker");
    ComponentRegistry::Register<FeverPanel>("FeverPanel");
    ComponentRegistry::Register<MenuPanel>("MenuPanel");
    ComponentRegistry::Register<SettingPanel>("SettingPanel");
    ComponentRegistry::Register<EvaluatePanel>("EvaluatePanel");
    ComponentRegistry::Register<UpdatePanel>("UpdatePanel");
}

}  // namespace panels
