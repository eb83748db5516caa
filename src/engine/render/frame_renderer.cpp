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

template <typename T>
void Erase(std::vector<T*>& v, T* item) {
    v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

bool UnderCanvas(const GameObject* o) {
    for (const GameObject* p = o; p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return true;
    return false;
}

struct Item {
    int order;
    float depth;
    std::uint64_t serial;
    Renderer2D* renderer;
    Canvas* canvas;
};

}  // namespace

void FrameRenderer::Add(Renderer2D* r) { m_renderers.Add(r); }
void FrameRenderer::Remove(Renderer2D* r) { m_renderers.Remove(r); }
void FrameRenderer::AddCanvas(Canvas* c) { m_canvases.push_back(c); }
void FrameRenderer::RemoveCanvas(Canvas* c) { Erase(m_canvases, c); }
void FrameRenderer::AddGui(Component* c) { m_guiClients.push_back(c); }
void FrameRenderer::RemoveGui(Component* c) { Erase(m_guiClients, c); }
void FrameRenderer::AddCamera(Camera* c) { m_cameras.push_back(c); }
void FrameRenderer::RemoveCamera(Camera* c) { Erase(m_cameras, c); }

void FrameRenderer::FitCanvases(int w, int h) {
    Camera* cam = Camera::Main();
    if (!cam) return;
    for (Canvas* c : m_canvases) {
        // Nested canvases draw with their parent canvas.
        if (c->gameObject()->Parent() && UnderCanvas(c->gameObject()->Parent())) continue;
        c->FitToScreen(*cam, w, h);
    }
}

void FrameRenderer::CollectGraphics(GameObject* o, std::vector<Graphic*>& out) {
    if (!o->ActiveInHierarchy()) return;
    for (const auto& c : o->Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsActiveAndEnabled()) out.push_back(g);
    for (const auto& child : o->Children()) CollectGraphics(child.get(), out);
}

void FrameRenderer::DrawUiTree(GameObject* o, DrawContext& ctx, float alpha) {
    if (!o->ActiveInHierarchy()) return;
    if (auto* group = o->GetComponent<CanvasGroup>(); group && group->Enabled()) alpha *= group->Alpha();
    if (alpha <= 0) return;
    const bool hadClip = ctx.HasClip();
    const ClipRect savedClip = ctx.Clip();
    if (auto* mask = o->GetComponent<RectMask2D>(); mask && mask->Enabled()) {
        ctx.IntersectClip(mask->ScreenClip(ctx.WorldToScreen()));
        if (ctx.Clip().Empty()) {
            ctx.RestoreClip(hadClip, savedClip);
            return;
        }
    }
    ctx.SetAlpha(alpha);
    for (const auto& c : o->Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsActiveAndEnabled()) g->DrawGraphic(ctx);
    for (const auto& child : o->Children()) DrawUiTree(child.get(), ctx, alpha);
    ctx.SetAlpha(alpha);
    ctx.RestoreClip(hadClip, savedClip);
}

void FrameRenderer::DrawCanvas(Canvas* canvas, DrawContext& ctx) {
    DrawUiTree(canvas->gameObject(), ctx, 1.0f);
    ctx.SetAlpha(1);
}

void FrameRenderer::Render(Engine& engine, RenderBackend& backend) {
    const int w = backend.Width(), h = backend.Height();
    Camera* cam = Camera::Main();
    backend.Begin(cam ? cam->BackgroundColor() : common::Color::Black());
    if (!cam) {
        backend.End();
        return;
    }
    FitCanvases(w, h);
    DrawContext ctx(backend, cam->WorldToScreen(w, h));

    std::vector<Item> items;
    std::vector<Canvas*> overlays;
    items.reserve(m_renderers.Size() + m_canvases.size());
    m_renderers.ForEach([&](Renderer2D* r) {
        GameObject* o = r->gameObject();
        items.push_back({r->SortingOrder(), o->Position().z, o->Serial(), r, nullptr});
    });
    for (Canvas* c : m_canvases) {
        GameObject* o = c->gameObject();
        if (o->Parent() && UnderCanvas(o->Parent())) continue;
        if (c->RenderMode() == CanvasRenderMode::ScreenSpaceOverlay) overlays.push_back(c);
        else items.push_back({c->SortingOrder(), o->Position().z, o->Serial(), nullptr, c});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.serial < b.serial;
    });
    for (const Item& it : items) {
        if (it.renderer) it.renderer->Draw(ctx);
        else DrawCanvas(it.canvas, ctx);
    }
    std::stable_sort(overlays.begin(), overlays.end(),
                     [](Canvas* a, Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    for (Canvas* c : overlays) DrawCanvas(c, ctx);

    // Immediate-mode overlays, laid out on the reference screen.
    m_gui.Clear();
    (void)engine;
    for (Component* c : m_guiClients)
        if (c->IsActiveAndEnabled()) c->OnGui(m_gui);
    const float s = w / 1080.0f;
    for (const auto& label : m_gui.Labels()) {
        const int px = static_cast<int>(std::lround(label.fontSize * s));
        const TextLine line = FontCache::Instance().Render("Bold", px, label.text);
        if (!line.texture) continue;
        QuadDesc q;
        q.texture = line.texture.get();
        const float x = label.x * s, y = label.y * s;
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
