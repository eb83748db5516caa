/*
 * Finds the graphic under the pointer and turns button and wheel state into calls on selectables
 * and scroll views. Process raycasts once, then handles press, hold, release and wheel in that
 * order with the same hit. The pressed control, the scroll view and the selection are raw pointers
 * carried between frames, each paired with a lifetime token that is checked before the pointer is
 * used. RaycastUI reuses two member buffers, so its results must not depend on their old contents.
 */
#include "engine/ui/event_system.hpp"

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/frame_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_mask_2d.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/selectable.hpp"

#include <algorithm>

namespace engine {

EventSystem& EventSystem::Current() { return Engine::Current().EventSystem(); }

GameObject* EventSystem::CurrentSelected() const {
    // The token comes first: once it has expired, the pointer may not be dereferenced to ask
    // IsDestroyed.
    if (!m_selected || m_selectedLife.expired() || m_selected->IsDestroyed()) return nullptr;
    return m_selected;
}

void EventSystem::SetSelected(GameObject* object) {
    m_selected = object;
    m_selectedLife = object ? object->Token() : LifetimeToken{};
}

namespace {

// The object's first live component of the role (as GetComponent finds it).
Component* FirstOfRole(const GameObject* o, Component::UiRole role) {
    for (const auto& c : o->Components())
        if (c->GetUiRole() == role && !c->IsDestroyedComponent()) return c.get();
    return nullptr;
}

// One enabled group with blocking off, on the object or anywhere above it, lets the pointer
// through. A disabled group has no say.
bool BlocksRaycasts(const GameObject* o) {
    for (const GameObject* p = o; p; p = p->Parent())
        if (auto* g = static_cast<CanvasGroup*>(FirstOfRole(p, Component::UiRole::CanvasGroup));
            g && g->Enabled() && !g->BlocksRaycasts())
            return false;
    return true;
}

bool UnderCanvas(const GameObject* o) {
    for (const GameObject* p = o; p; p = p->Parent())
        if (FirstOfRole(p, Component::UiRole::Canvas)) return true;
    return false;
}

}  // namespace

Graphic* EventSystem::RaycastUI(Engine& engine, common::Vec2 screen) const {
    Camera* cam = Camera::Main();
    if (!cam) return nullptr;
    const Vec2 world = cam->ScreenToWorldPoint(screen).XY();
    // Top canvases first: overlays, then by sorting order and depth, reversed.
    // Kept between touches: no allocation per frame while a finger is down.
    std::vector<Canvas*>& canvases = m_rayCanvases;
    canvases.clear();
    for (Canvas* c : engine.Renderer().Canvases()) {
        // Just the outermost canvases are searched from here. A canvas component anywhere above
        // rules this one out, even a disabled one.
        if (c->gameObject()->Parent() && UnderCanvas(c->gameObject()->Parent())) continue;
        canvases.push_back(c);
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) {
        const bool ao = a->RenderMode() == CanvasRenderMode::ScreenSpaceOverlay;
        const bool bo = b->RenderMode() == CanvasRenderMode::ScreenSpaceOverlay;
        if (ao != bo) return ao;
        if (a->SortingOrder() != b->SortingOrder()) return a->SortingOrder() > b->SortingOrder();
        const float az = a->gameObject()->Position().z, bz = b->gameObject()->Position().z;
        // Smaller z is nearer: FitToScreen adds the plane distance to the camera's z, so a canvas
        // at distance 50 is tried before one at 100.
        if (az != bz) return az < bz;
        // With all else equal the higher serial is tried first, which keeps the order fixed from
        // frame to frame.
        return a->gameObject()->Serial() > b->gameObject()->Serial();
    });
    std::vector<Graphic*>& graphics = m_rayGraphics;
    for (Canvas* c : canvases) {
        graphics.clear();
        FrameRenderer::CollectGraphics(c->gameObject(), graphics);
        // Graphics were collected in drawing order, so walking backwards meets the topmost first
        // and the first hit can be returned.
        for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
            Graphic* g = *it;
            if (!g->RaycastTarget() || !BlocksRaycasts(g->gameObject())) continue;
            // The hit test needs the point in the graphic's own space, while the masks above take
            // the world point and convert it themselves.
            if (g->HitTest(g->gameObject()->InverseTransformPoint(world)) &&
                RectMask2D::PassesMasks(g->gameObject(), world))
                return g;
        }
    }
    return nullptr;
}

namespace {

ScrollView* ScrollViewOver(const Graphic* hit) {
    ScrollView* view = hit ? hit->gameObject()->GetComponentInParent<ScrollView>() : nullptr;
    return view && view->IsActiveAndEnabled() ? view : nullptr;
}

}  // namespace

void EventSystem::Process(Engine& engine, const Input& input) {
    // Without a button or wheel event the raycast is skipped, and m_overUI is then false wherever
    // the pointer rests.
    const bool interesting = input.ButtonDown() || input.ButtonHeld() || input.ButtonUp() || input.WheelDelta() != 0;
    Graphic* hit = interesting ? RaycastUI(engine, input.Position()) : nullptr;
    m_overUI = hit != nullptr;
    // A control or view destroyed since the last frame counts as absent from here on.
    Selectable* pressed = (m_pressed && !m_pressedLife.expired()) ? m_pressed : nullptr;
    ScrollView* scroll = (m_scroll && !m_scrollLife.expired()) ? m_scroll : nullptr;

    if (input.ButtonDown()) {
        Selectable* target = hit ? hit->gameObject()->GetComponentInParent<Selectable>() : nullptr;
        // The search stops at the nearest selectable: if that one is not interactable, the press
        // goes to no control, and the selection is cleared below.
        if (target && !target->IsInteractable()) target = nullptr;
        SetSelected(target ? target->gameObject() : nullptr);
        m_pressed = target;
        m_pressedLife = target ? target->Token() : LifetimeToken{};
        scroll = ScrollViewOver(hit);
        m_scroll = scroll;
        m_scrollLife = scroll ? scroll->Token() : LifetimeToken{};
        if (target) target->OnPointerDown(input.Position());
        if (scroll) scroll->BeginPointer(input.Position());
        // The local is updated too, because a press and release in the same frame go straight on
        // to the release branch and must still click.
        pressed = target;
    } else if (input.ButtonHeld()) {
        // The view sees the movement before the control does. Once it takes the drag, the control
        // gets its release but no OnDrag, and with m_pressed cleared a later release can't click
        // it. The view stays in m_scroll and keeps following the pointer.
        if (scroll && scroll->MovePointer(input.Position()) && pressed) {
            // The press became a scroll: let the control go, unclicked.
            pressed->OnPointerUp(input.Position());
            pressed = nullptr;
            m_pressed = nullptr;
            m_pressedLife = {};
        }
        if (pressed) pressed->OnDrag(input.Position());
    }
    if (input.ButtonUp()) {
        if (pressed) {
            pressed->OnPointerUp(input.Position());
            // A hit on a descendant counts as over the control, such as a label lying on top of a
            // button.
            const bool over = hit && (hit->gameObject() == pressed->gameObject() ||
                                      hit->gameObject()->IsChildOf(pressed->gameObject()));
            // The token is tested again because OnPointerUp has just run and may have destroyed
            // the control, or made it non-interactable.
            if (over && !m_pressedLife.expired() && pressed->IsInteractable()) pressed->OnPointerClick();
        }
        if (scroll) scroll->EndPointer();
        m_pressed = nullptr;
        m_pressedLife = {};
        m_scroll = nullptr;
        m_scrollLife = {};
    }
    if (input.WheelDelta() != 0)
        if (ScrollView* view = ScrollViewOver(hit)) view->Wheel(input.WheelDelta());
}

}  // namespace engine
