/*
 * Ties the name strings used in data files to the C++ component types. It has to run before a
 * scene that uses these names is loaded, which is why StartOffline calls it first. One static flag
 * guards the whole list, so a component added here is registered once with the rest.
 */
#include "play/play_components.hpp"

#include "engine/scene/component_registry.hpp"
#include "play/bubble.hpp"
#include "play/bubble_colors.hpp"
#include "play/bubble_core.hpp"
#include "play/bubble_manager.hpp"
#include "play/camera_radio_helper.hpp"
#include "play/effect_manager.hpp"
#include "play/hand_move.hpp"
#include "play/input_view.hpp"
#include "play/move_bubble.hpp"
#include "play/particle_view.hpp"
#include "play/send_bubble.hpp"
#include "play/send_path_point.hpp"
#include "play/slots_award_effect_particle.hpp"
#include "play/touch_input.hpp"
#include "play/wall.hpp"

namespace play {

void RegisterPlayComponents() {
    using engine::ComponentRegistry;
    // The flag is set before the work begins, so a second call returns at once and no name is
    // registered twice. It is a plain bool without a lock: call this from one thread.
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::RegisterEngineComponents();
    // The string is the lookup key and does not depend on the class name. A class can be renamed
    // freely, but a changed string no longer matches the files that use it.
    ComponentRegistry::Register<BubbleCore>("BubbleCore");
    ComponentRegistry::Register<BubbleManager>("BubbleManager");
    ComponentRegistry::Register<Bubble>("Bubble");
    ComponentRegistry::Register<BubbleColors>("BubbleColors");
    ComponentRegistry::Register<TouchInput>("TouchInput");
    ComponentRegistry::Register<SendPathPoint>("SendPathPoint");
    ComponentRegistry::Register<SendBubble>("SendBubble");
    ComponentRegistry::Register<Pointer>("Pointer");
    ComponentRegistry::Register<InputView>("InputView");
    ComponentRegistry::Register<BubbleSendChange>("BubbleSendChange");
    ComponentRegistry::Register<BubbleSendCreate>("BubbleSendCreate");
    ComponentRegistry::Register<MoveBubble>("MoveBubble");
    ComponentRegistry::Register<Wall>("Wall");
    ComponentRegistry::Register<BottomHideBorder>("BottomHideBorder");
    ComponentRegistry::Register<EffectManager>("EffectManager");
    ComponentRegistry::Register<EffectEvent>("EffectEvent");
    ComponentRegistry::Register<BombEffect>("BombEffect");
    ComponentRegistry::Register<ParticleColorGradient>("ParticleColorGradient");
    ComponentRegistry::Register<FireworksEffect>("FireworksEffect");
    ComponentRegistry::Register<ParticleView>("ParticleView");
    ComponentRegistry::Register<SlotsAwardEffectParticle>("SlotsAwardEffectParticle");
    ComponentRegistry::Register<HandMove>("HandMove");
    ComponentRegistry::Register<CameraRadioHelper>("CameraRadioHelper");
    ComponentRegistry::Register<ScreenBangs>("ScreenBangs");
}

}  // namespace play
