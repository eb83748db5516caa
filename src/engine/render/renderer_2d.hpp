// The base of world-space drawables (sprites, particles): they are drawn
// sorted by sorting order, then by depth (larger z, farther, first), then in
// creation order. UI graphics under a canvas are drawn by their canvas.
#pragma once

#include "engine/scene/component.hpp"
#include "engine/scene/live_list.hpp"

namespace engine {

class DrawContext;

class Renderer2D : public Component {
public:
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }

    // Draws this renderer's object for the frame.
    virtual void Draw(DrawContext& ctx) = 0;

    void OnEnable() override;
    void OnDisable() override;
    void ReadFields(const Fields& fields) override;

    // Its place among the frame renderer's live renderers.
    LiveSlot liveSlot;

protected:
    int m_sortingOrder = 0;
};

}  // namespace engine
