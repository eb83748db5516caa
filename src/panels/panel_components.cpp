/*
 * Ties the panel classes, and the helper components some of them are built from, to text names in
 * the engine's component registry. The headers are needed because each class is passed as a
 * template argument.
 */
#include "panels/panel_components.hpp"

#include "engine/scene/component_registry.hpp"
#include "panels/evaluate_panel.hpp"
#include "panels/fever_panel.hpp"
#include "panels/float_award.hpp"
#include "panels/fresher_checker.hpp"
#include "panels/fruit_panel.hpp"
#include "panels/get_ball_panel.hpp"
#include "panels/menu_panel.hpp"
#include "panels/redeem_panel.hpp"
#include "panels/setting_panel.hpp"
#include "panels/top_bar.hpp"
#include "panels/transaction_panel.hpp"
#include "panels/turntable_panel.hpp"
#include "panels/turntable_view.hpp"
#include "panels/update_panel.hpp"

namespace panels {

// Has to run before anything looks these components up by name. The names are plain strings, so
// renaming a class does not change its entry, and whatever refers to the old text must be kept in
// step.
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
    ComponentRegistry::Register<GetBallPanel>("GetBallPanel");
    ComponentRegistry::Register<TurntablePanel>("TurntablePanel");
    ComponentRegistry::Register<TurntableView>("TurntableView");
    ComponentRegistry::Register<FruitPanel>("FruitPanel");
    // The album's scroll view and cells need entries of their own: FruitPanel finds them in the
    // scene as components and does not create them.
    ComponentRegistry::Register<FruitScrollView>("FruitScrollView");
    ComponentRegistry::Register<FruitCell>("FruitCell");
    ComponentRegistry::Register<RedeemPanel>("RedeemPanel");
    ComponentRegistry::Register<RedeemData>("RedeemData");
    ComponentRegistry::Register<RedeemCard>("RedeemCard");
    ComponentRegistry::Register<TransactionPanel>("TransactionPanel");
    ComponentRegistry::Register<TransactionItem>("TransactionItem");
}

}  // namespace panels
