#include "app/game_components.hpp"

#include "app/offline_start.hpp"
#include "app/start_scene.hpp"
#include "common/log.hpp"
#include "economy/economy_components.hpp"
#include "engine/engine.hpp"
#include "engine/game_start.hpp"
#include "engine/scene/component_registry.hpp"
#include "net/net_components.hpp"
#include "panels/panel_components.hpp"
#include "platform/access_sdk_config.hpp"
#include "platform/advert_card.hpp"
#include "platform/application_scene.hpp"
#include "platform/appsflyer_center.hpp"
#include "platform/native_call_back.hpp"
#include "platform/desktop_platform.hpp"
#include "platform/push_permission_dialog.hpp"
#include "play/play_components.hpp"
#include "play/trace_writer.hpp"
#include "support/audio_manager.hpp"
#include "ui/award_effect.hpp"
#include "ui/dialog_base.hpp"
#include "ui/global_loading_panel.hpp"
#include "ui/global_notice_panel.hpp"
#include "ui/global_notice_pool.hpp"
#include "ui/loading_panel.hpp"
#include "ui/notice_item.hpp"
#include "ui/quit_panel.hpp"
#include "ui/sprite_load.hpp"
#include "ui/ui_command_script.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui/ui_manager.hpp"

namespace app {

void RegisterGameComponents() {
    using engine::ComponentRegistry;
    static bool done = false;
    if (done) return;
    done = true;
    net::RegisterNetComponents();
    // The board's views sit in the game scene in every mode.
    play::RegisterPlayComponents();
    economy::RegisterEconomyComponents();
    ComponentRegistry::Register<platform::ApplicationScene>("ApplicationScene");
    ComponentRegistry::Register<StartScene>("StartScene");
    ComponentRegistry::Register<platform::AccessSdkConfig>("AccessSdkConfig");
    ComponentRegistry::Register<platform::AppsflyerCenter>("AppsflyerCenter");
    ComponentRegistry::Register<platform::NativeCallBack>("NativeCallBack");
    ComponentRegistry::Register<platform::AdvertCard>("AdvertCard");
    ComponentRegistry::Register<platform::PushPermissionDialog>("PushPermissionDialog");
    ComponentRegistry::Register<support::AudioManager>("AudioManager");
    ComponentRegistry::Register<ui::UIManager>("UIManager");
    ComponentRegistry::Register<ui::WorldUIModul>("WorldUIModul");
    ComponentRegistry::Register<ui::HUDUIModul>("HUDUIModul");
    ComponentRegistry::Register<ui::MainUIModul>("MainUIModul");
    ComponentRegistry::Register<ui::SecondUIModul>("SecondUIModul");
    ComponentRegistry::Register<ui::NoticeModul>("NoticeModul");
    ComponentRegistry::Register<ui::LoadingPanel>("LoadingPanel");
    ComponentRegistry::Register<ui::GlobalNoticePanel>("GlobalNoticePanel");
    ComponentRegistry::Register<ui::GlobalNoticePool>("GlobalNoticePool");
    ComponentRegistry::Register<ui::NoticeItem>("NoticeItem");
    ComponentRegistry::Register<ui::GlobalLoadingPanel>("GlobalLoadingPanel");
    ComponentRegistry::Register<ui::QuitPanel>("QuitPanel");
    ComponentRegistry::Register<ui::AwardEffect>("AwardEffect");
    ComponentRegistry::Register<ui::UIPool>("UIPool");
    ComponentRegistry::Register<ui::DialogBase>("DialogBase");
    ComponentRegistry::Register<ui::SpriteLoad>("SpriteLoad");
    ComponentRegistry::Register<ui::UICommandScript>("UICommandScript");
    panels::RegisterPanelComponents();
}

void InstallGameStart() {
    RegisterGameComponents();
    engine::GameStart::Register("game", [](engine::GameStartContext& context) {
        if (!context.traceFile.empty() && !play::OpenRunTrace(context.traceFile)) return false;
        platform::StartDesktopPlatform();
        return context.engine.LoadScene(FIRST_SCENE);
    });
    InstallOfflineStart();
}

}  // namespace app
