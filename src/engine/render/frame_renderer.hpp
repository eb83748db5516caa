// Draws a frame: every world renderer and canvas sorted together (sorting
// order, then depth, then creation), each canvas's UI graphics in hierarchy
// order under their transparency groups, then overlay canvases, then the
// immediate-mode overlays (OnGui).
#pragma once

#include "common/color.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/render/renderer_2d.hpp"
#include "engine/scene/affine.hpp"
#include "engine/scene/live_list.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Renderer2D;
class Canvas;
class Camera;
class Engine;
class RenderBackend;
class DrawContext;
class GameObject;
class Graphic;
class Component;
class CanvasGroup;
class RectMask2D;

// Immediate-mode labels in screen pixels of the reference screen (1080 x 1920).
class Gui {
public:
    struct Label {
        float x, y, w, h;
        std::string text;
        int fontSize;
        common::Color color;
    };
    void DrawLabel(float x, float y, float w, float h, std::string text, int fontSize = 40,
                   common::Color color = common::Color::White()) {
        m_labels.push_back({x, y, w, h, std::move(text), fontSize, color});
    }
    const std::vector<Label>& Labels() const { return m_labels; }
    void Clear() { m_labels.clear(); }

private:
    std::vector<Label> m_labels;
};

class FrameRenderer {
public:
    void Add(Renderer2D* r);
    void Remove(Renderer2D* r);
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    // Components whose OnGui draws overlays (they register while enabled).
    void AddGui(Component* c);
    void RemoveGui(Component* c);
    void AddCamera(Camera* c);
    void RemoveCamera(Camera* c);
    const std::vector<Camera*>& Cameras() const { return m_cameras; }
    const std::vector<Canvas*>& Canvases() const { return m_canvases; }

    // Places screen-space canvases for the coming frame (input hit tests
    // and rendering both need it).
    void FitCanvases(int screenWidth, int screenHeight);
    void Render(Engine& engine, RenderBackend& backend);

    // UI graphics of a canvas in drawing order (hit tests walk it backwards).
    static void CollectGraphics(GameObject* root, std::vector<Graphic*>& out);

private:
    // A canvas's tree in drawing order: its graphics, and around each
    // subtree with a transparency group or a mask, where it starts and ends.
    struct UiStep {
        enum class Kind : std::uint8_t { Draw, Enter, Leave } kind;
        Graphic* graphic;   // Draw
        CanvasGroup* group;  // Enter: either may be null
        RectMask2D* mask;
        std::uint32_t end;  // Enter: the step after its Leave
    };
    struct UiList {
        std::uint64_t version = 0;  // GameObject::HierarchyVersion() it was made at
        std::vector<UiStep> steps;
    };
    // What a group or mask changed, put back where its subtree ends.
    struct UiSaved {
        float alpha;
        bool hadClip;
        ClipRect clip;
    };
    // Draws m_canvases[slot] (with its list, m_uiLists[slot]).
    void DrawCanvas(std::size_t slot, DrawContext& ctx);
    static void ListUiTree(GameObject* o, std::vector<UiStep>& out);

    struct Item {
        int order;
        float depth;
        std::uint64_t serial;
        int index;  // place in the list, for ties
        Renderer2D* renderer;  // or null for a canvas:
        std::size_t canvas;    // its place in m_canvases
    };

    LiveList<Renderer2D, &Renderer2D::liveSlot> m_renderers;
    std::vector<Canvas*> m_canvases;
    std::vector<Camera*> m_cameras;
    std::vector<Component*> m_guiClients;
    Gui m_gui;
    std::vector<Item> m_items;
    std::vector<int> m_order;  // the items' drawing order (places in m_items), kept from the last frame
    std::vector<std::size_t> m_overlays;  // places in m_canvases
    std::vector<UiList> m_uiLists;         // one for each of m_canvases
    std::vector<UiSaved> m_uiSaved;  // kept: no allocation per frame
    // For each of m_canvases, whether it is under another canvas (and draws
    // with it), as of GameObject::HierarchyVersion() m_nestingVersion.
    const std::vector<char>& Nesting();
    std::vector<char> m_nested;
    std::uint64_t m_nestingVersion = 0;
};

}  // namespace engine
