// The engine's own component types, by the names files use.
#include "engine/components/collider_2d.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/component_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask_2d.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"

namespace engine {

void RegisterMoreEngineComponents();

void ComponentRegistry::RegisterEngineComponents() {
    // Once set, later calls return at once. Without it a second call would log a warning for each
    // name and put the engine's factories back over ones registered since under the same names.
    static bool done = false;
    if (done) return;
    done = true;
    // Create matches these strings exactly, case included, so changing one breaks the files that
    // use it.
    Register<Camera>("Camera");
    Register<SpriteRenderer>("SpriteRenderer");
    Register<RectTransform>("RectTransform");
    Register<Canvas>("Canvas");
    Register<CanvasGroup>("CanvasGroup");
    Register<Image>("Image");
    Register<Text>("Text");
    Register<Outline>("Outline");
    Register<TextGradient>("TextGradient");
    Register<Button>("Button");
    Register<Slider>("Slider");
    Register<RectMask2D>("RectMask2D");
    Register<ScrollView>("ScrollView");
    Register<CircleCollider2D>("CircleCollider2D");
    Register<BoxCollider2D>("BoxCollider2D");
    // Sits behind the same guard, so from here it runs at most once.
    RegisterMoreEngineComponents();
}

}  // namespace engine
