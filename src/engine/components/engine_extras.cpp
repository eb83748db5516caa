// Registration of the engine components outside the scene and UI core.
#include "engine/components/animator.hpp"
#include "engine/components/audio_source.hpp"
#include "engine/components/overlays.hpp"
#include "engine/components/particle_system_component.hpp"
#include "engine/examples/example_components.hpp"
#include "engine/scene/component_registry.hpp"

namespace engine {

// The strings are the type names used in scene data, as in the "type": "Animator" example of the
// animator's header. They need not match the class: ParticleSystemComponent goes by
// "ParticleSystem", so renaming a class must leave its string alone.
void RegisterMoreEngineComponents() {
    ComponentRegistry::Register<ShowFPS>("ShowFPS");
    ComponentRegistry::Register<FrameRate>("FrameRate");
    ComponentRegistry::Register<ParticleSystemComponent>("ParticleSystem");
    ComponentRegistry::Register<AudioSource>("AudioSource");
    ComponentRegistry::Register<AudioListener>("AudioListener");
    ComponentRegistry::Register<Animator>("Animator");
    RegisterExampleComponents();
}

}  // namespace engine
