// Registration of the engine components outside the scene and UI core.
#include "engine/components/overlays.hpp"
#include "engine/examples/example_components.hpp"
#include "engine/scene/component_registry.hpp"

namespace engine {

void RegisterMoreEngineComponents() {
    ComponentRegistry::Register<ShowFPS>("ShowFPS");
    ComponentRegistry::Register<FrameRate>("FrameRate");
    RegisterExampleComponents();
}

}  // namespace engine
