/*
 * Keeps lists of registered renderers, canvases, cameras and GUI clients, and turns them into one
 * backend frame per Render call. The lists hold raw pointers, so an object has to be removed
 * before it dies. Render fits the canvases to the screen, sorts world renderers and canvases into
 * one order, then draws overlay canvases and finally text labels. A canvas is drawn from a flat
 * list of steps, cached in the slot matching its place in m_canvases. That list and the nesting
 * flags are rebuilt when GameObject::HierarchyVersion() moves on.
 */
#include "engine/render/frame_renderer.hpp"

#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/render/font_cache.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer_2d.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_mask_2d.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Drops each entry equal to the item and keeps the others in order; an item that isn't listed
// changes nothing.
template <typename T>
void Erase(std::vector<T*>& v, T* item) {
    v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

// The object's first live component of the role (as GetComponent finds it).
Component* FirstOfRole(const GameObject* o, Component::UiRole role) {
    for (const auto& c : o->Components())
        if (c->GetUiRole() == role && !c->IsDestroyedComponent()) return c.get();
    return nullptr;
}

// The walk starts at the object itself, so a caller asking about a canvas must pass its parent, or
// the canvas would find itself.
bool UnderCanvas(const GameObject* o) {
    for (const GameObject* p = o; p; p = p->Parent())
        if (FirstOfRole(p, Component::UiRole::Canvas)) return true;
    return false;
}

}  // namespace

void FrameRenderer::Add(Renderer2D* r) { m_renderers.Add(r); }
void FrameRenderer::Remove(Renderer2D* r) { m_renderers.Remove(r); }
void FrameRenderer::AddCanvas(Canvas* c) {
    m_canvases.push_back(c);
    // m_uiLists grows and shrinks in step with m_canvases, because DrawCanvas uses one slot number
    // for both.
    m_uiLists.emplace_back();
    // Nesting also compares sizes, but removing one canvas and adding another leaves the size
    // equal, so the version is reset too.
    m_nestingVersion = 0;
}
void FrameRenderer::RemoveCanvas(Canvas* c) {
    // Going backwards, an erase moves only entries already visited, so none is skipped and the
    // same index stays right for both vectors.
    for (std::size_t i = m_canvases.size(); i-- > 0;) {
        if (m_canvases[i] != c) continue;
        m_canvases.erase(m_canvases.begin() + static_cast<std::ptrdiff_t>(i));
        m_uiLists.erase(m_uiLists.begin() + static_cast<std::ptrdiff_t>(i));
    }
    m_nestingVersion = 0;
}
void FrameRenderer::AddGui(Component* c) { m_guiClients.push_back(c); }
void FrameRenderer::RemoveGui(Component* c) { Erase(m_guiClients, c); }
void FrameRenderer::AddCamera(Camera* c) { m_cameras.push_back(c); }
void FrameRenderer::RemoveCamera(Camera* c) { Erase(m_cameras, c); }

// Returns the cached flags, recomputed first if the tree or the number of canvases changed. The
// reference is to m_nested itself, so a later call may rewrite what it shows.
const std::vector<char>& FrameRenderer::Nesting() {
    // Whether a canvas sits under another depends only on the tree's shape.
    if (m_nestingVersion != GameObject::HierarchyVersion() || m_nested.size() != m_canvases.size()) {
        m_nested.resize(m_canvases.size());
        for (std::size_t i = 0; i < m_canvases.size(); ++i) {
            const GameObject* parent = m_canvases[i]->gameObject()->Parent();
            m_nested[i] = parent && UnderCanvas(parent);
        }
        m_nestingVersion = GameObject::HierarchyVersion();
    }
    return m_nested;
}

void FrameRenderer::FitCanvases(int w, int h) {
    Camera* cam = Camera::Main();
    if (!cam) return;
    const std::vector<char>& nested = Nesting();
    for (std::size_t i = 0; i < m_canvases.size(); ++i) {
        Canvas* c = m_canvases[i];
        // Nested canvases draw with their parent canvas.
        if (nested[i]) continue;
        c->FitToScreen(*cam, w, h);
    }
}

// An object's own graphics come before those of its children, so later entries lie on top. Groups
// and masks are not considered here.
void FrameRenderer::CollectGraphics(GameObject* o, std::vector<Graphic*>& out) {
    if (!o->ActiveInHierarchy()) return;
    for (const auto& c : o->Components())
        if (c->GetUiRole() == Component::UiRole::Graphic && c->IsActiveAndEnabled())
            out.push_back(static_cast<Graphic*>(c.get()));
    for (const auto& child : o->Children()) CollectGraphics(child.get(), out);
}

// Inactive subtrees are left out while listing, but whether a component is enabled is not
// recorded: DrawCanvas asks that each frame, so toggling it needs no new list.
void FrameRenderer::ListUiTree(GameObject* o, std::vector<UiStep>& out) {
    if (!o->ActiveInHierarchy()) return;
    // The object's first live group and mask, as GetComponent finds them.
    CanvasGroup* group = nullptr;
    RectMask2D* mask = nullptr;
    for (const auto& c : o->Components()) {
        if (c->IsDestroyedComponent()) continue;
        if (!group && c->GetUiRole() == Component::UiRole::CanvasGroup) group = static_cast<CanvasGroup*>(c.get());
        if (!mask && c->GetUiRole() == Component::UiRole::Mask) mask = static_cast<RectMask2D*>(c.get());
    }
    // An index and not a reference, since the pushes below may move the vector's storage.
    const std::size_t enter = out.size();
    if (group || mask) out.push_back({UiStep::Kind::Enter, nullptr, group, mask, 0});
    for (const auto& c : o->Components())
        if (c->GetUiRole() == Component::UiRole::Graphic)
            out.push_back({UiStep::Kind::Draw, static_cast<Graphic*>(c.get()), nullptr, nullptr, 0});
    for (const auto& child : o->Children()) ListUiTree(child.get(), out);
    if (group || mask) {
        out.push_back({UiStep::Kind::Leave, nullptr, nullptr, nullptr, 0});
        // For a group with two graphics and no children, Enter is step 0, the draws 1 and 2, Leave
        // 3, and end becomes 4.
        out[enter].end = static_cast<std::uint32_t>(out.size());
    }
}

void FrameRenderer::DrawCanvas(std::size_t slot, DrawContext& ctx) {
    // The canvas's tree as a list, made again only after the scene's shape
    // changed: a frame walks the list, not every object and component.
    Canvas* canvas = m_canvases[slot];
    UiList& list = m_uiLists[slot];
    if (list.version != GameObject::HierarchyVersion()) {
        list.steps.clear();
        // The walk doesn't stop at canvases further down, which is how a nested canvas gets drawn
        // with its parent.
        ListUiTree(canvas->gameObject(), list.steps);
        list.version = GameObject::HierarchyVersion();
    }
    std::vector<UiSaved>& saved = m_uiSaved;
    saved.clear();
    float alpha = 1;
    const std::vector<UiStep>& steps = list.steps;
    for (std::size_t i = 0; i < steps.size();) {
        const UiStep& step = steps[i];
        switch (step.kind) {
            case UiStep::Kind::Draw:
                if (step.graphic->IsActiveAndEnabled()) {
                    ctx.SetAlpha(alpha);
                    step.graphic->DrawGraphic(ctx);
                }
                ++i;
                break;
            case UiStep::Kind::Enter: {
                // Taken before the mask narrows the clip, so that Leave, or the early exit below,
                // can put back the outer one.
                const UiSaved before{alpha, ctx.HasClip(), ctx.Clip()};
                float inner = alpha;
                // Nested groups multiply: 0.5 inside 0.5 draws at 0.25. A disabled group leaves
                // the alpha as it was.
                if (step.group && step.group->Enabled()) inner *= step.group->Alpha();
                if (inner <= 0) {  // nothing of the subtree shows
                    // The jump lands after the matching Leave. Nothing was pushed for this
                    // subtree, so nothing may be popped either.
                    i = step.end;
                    break;
                }
                if (step.mask && step.mask->Enabled()) {
                    ctx.IntersectClip(step.mask->ScreenClip(ctx.WorldToScreen()));
                    if (ctx.Clip().Empty()) {
                        // The Leave that would restore the clip is skipped, so it is done here.
                        ctx.RestoreClip(before.hadClip, before.clip);
                        i = step.end;
                        break;
                    }
                }
                saved.push_back(before);
                alpha = inner;
                ++i;
                break;
            }
            case UiStep::Kind::Leave:
                // Enter and Leave nest like brackets, so the last saved entry belongs to this
                // subtree.
                alpha = saved.back().alpha;
                ctx.RestoreClip(saved.back().hadClip, saved.back().clip);
                saved.pop_back();
                ++i;
                break;
        }
    }
    // The context is shared with whatever is drawn next, which should not inherit this canvas's
    // transparency.
    ctx.SetAlpha(1);
}

void FrameRenderer::Render(Engine& engine, RenderBackend& backend) {
    const int w = backend.Width(), h = backend.Height();
    Camera* cam = Camera::Main();
    backend.Begin(cam ? cam->BackgroundColor() : common::Color::Black());
    // Without a main camera the frame is still begun and ended, in plain black.
    if (!cam) {
        backend.End();
        return;
    }
    FitCanvases(w, h);
    DrawContext ctx(backend, cam->WorldToScreen(w, h));

    // Kept between frames: no allocation per frame.
    std::vector<Item>& items = m_items;
    std::vector<std::size_t>& overlays = m_overlays;
    items.clear();
    overlays.clear();
    m_renderers.ForEach([&](Renderer2D* r) {
        GameObject* o = r->gameObject();
        // The size before the push is the item's own place, which makes the last tie-break unique.
        items.push_back({r->SortingOrder(), o->Position().z, o->Serial(), static_cast<int>(items.size()), r, 0});
    });
    const std::vector<char>& nested = Nesting();
    for (std::size_t i = 0; i < m_canvases.size(); ++i) {
        Canvas* c = m_canvases[i];
        GameObject* o = c->gameObject();
        if (nested[i]) continue;
        // Overlays stay out of the shared sort, as they go over the whole world whatever their
        // sorting order.
        if (c->RenderMode() == CanvasRenderMode::ScreenSpaceOverlay) overlays.push_back(i);
        else items.push_back({c->SortingOrder(), o->Position().z, o->Serial(), static_cast<int>(items.size()), nullptr, i});
    }
    // Ties keep the order they were listed in, so the order is a strict one
    // and has one answer. Most frames list the same things as the last one
    // did, in the same places: its order is checked (one comparison per item)
    // before anything is sorted.
    const auto before = [&items](int x, int y) {
        const Item& a = items[static_cast<std::size_t>(x)];
        const Item& b = items[static_cast<std::size_t>(y)];
        if (a.order != b.order) return a.order < b.order;
        // Greater z draws first, so with equal sorting orders an item at z 5 is painted before,
        // and hence under, one at z 2.
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.serial != b.serial) return a.serial < b.serial;
        return a.index < b.index;
    };
    std::vector<int>& order = m_order;
    // With equal sizes the kept order is still a permutation of valid places. Comparing neighbours
    // is then enough, since the comparison is transitive.
    bool sorted = order.size() == items.size();
    for (std::size_t i = 1; sorted && i < order.size(); ++i) sorted = before(order[i - 1], order[i]);
    if (!sorted) {
        order.resize(items.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        std::sort(order.begin(), order.end(), before);
    }
    for (const int i : order) {
        const Item& it = items[static_cast<std::size_t>(i)];
        if (it.renderer) it.renderer->Draw(ctx);
        else DrawCanvas(it.canvas, ctx);
    }
    // A handful: sorted in place, ties in the order listed.
    for (std::size_t i = 1; i < overlays.size(); ++i)
        for (std::size_t j = i;
             j > 0 && m_canvases[overlays[j]]->SortingOrder() < m_canvases[overlays[j - 1]]->SortingOrder(); --j)
            std::swap(overlays[j], overlays[j - 1]);
    for (const std::size_t slot : overlays) DrawCanvas(slot, ctx);

    // Immediate-mode overlays, laid out on the reference screen.
    m_gui.Clear();
    (void)engine;
    for (Component* c : m_guiClients)
        if (c->IsActiveAndEnabled()) c->OnGui(m_gui);
    // Both axes scale by the width alone, so text keeps its proportions. On a 720 pixel wide
    // screen s is about 0.667: x 300 lands at 200 and font size 40 becomes 27.
    const float s = w / 1080.0f;
    for (const auto& label : m_gui.Labels()) {
        const int px = static_cast<int>(std::lround(label.fontSize * s));
        const TextLine line = FontCache::Instance().Render("Bold", px, label.text);
        // Empty lines and missing fonts give no texture, and the label is passed over.
        if (!line.texture) continue;
        QuadDesc q;
        q.texture = line.texture.get();
        const float x = label.x * s, y = label.y * s;
        // Corners run top-left, top-right, bottom-right, bottom-left, with y growing downwards.
        // The size is the rendered line's own, already in screen pixels, so it isn't scaled again.
        q.corners[0] = {x, y};
        q.corners[1] = {x + line.width, y};
        q.corners[2] = {x + line.width, y + line.height};
        q.corners[3] = {x, y + line.height};
        q.top = q.bottom = label.color;
        backend.DrawQuad(q);
    }
    backend.End();
}

}  // namespace engine
