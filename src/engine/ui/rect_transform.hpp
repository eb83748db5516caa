// The layout rectangle of a UI object, in canvas units (1080 x 1920 on the
// reference screen). Anchors are fractions of the parent's rectangle; the
// pivot is the point of this rectangle that sits at the anchor reference
// plus `anchoredPosition`; the size is the anchored span plus `sizeDelta`.
// The object's local position follows from these (and setting the local
// position moves the anchored position), so tweens of positions work on UI
// objects exactly as on sprites.
#pragma once

#include "common/vector.hpp"
#include "engine/scene/component.hpp"

#include <cstdint>

namespace engine {

using common::Vec2;

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;  // x, y: the bottom left corner
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

class RectTransform : public Component {
public:
    Vec2 AnchorMin() const { return m_anchorMin; }
    Vec2 AnchorMax() const { return m_anchorMax; }
    Vec2 Pivot() const { return m_pivot; }
    Vec2 SizeDelta() const { return m_sizeDelta; }
    Vec2 AnchoredPosition() const { return m_anchoredPosition; }
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 pivot);
    void SetSizeDelta(Vec2 size);
    void SetAnchoredPosition(Vec2 position);

    // The rectangle in the object's own space (the pivot at the origin).
    RectF Rect() const {
        const Vec2 s = Size();
        return {-m_pivot.x * s.x, -m_pivot.y * s.y, s.x, s.y};
    }
    Vec2 Size() const {
        if (m_isRoot) return m_rootSize;
        return m_sizeVersion == s_layoutVersion ? m_size : WorkOutSize();
    }
    // Corners in world space: bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vec2 out[4]) const;

    // Recomputes the local position from the parent's rectangle, then the
    // children's layout.
    void Relayout();
    // A root rectangle (a canvas): its size, independent of any parent.
    void SetRootSize(Vec2 size);

    void ReadFields(const Fields& fields) override;
    void Awake() override { Relayout(); }

    // The transform's local position was set: keep it as the anchored position.
    void SetLocalPositionFromTransform(common::Vec3 position);

    // Something a rectangle's size depends on changed somewhere (anchors,
    // sizes, a parent, a rectangle added or removed): sizes are worked out
    // anew. Between such changes each size is worked out once, not once per
    // level below it every time a graphic is drawn.
    static void LayoutChanged() { ++s_layoutVersion; }

private:
    Vec2 WorkOutSize() const;
    Vec2 ParentSize() const;
    Vec2 ParentPivotOffset() const;
    Vec2 AnchorReference() const;

    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    Vec2 m_sizeDelta{100, 100};
    Vec2 m_anchoredPosition;
    bool m_isRoot = false;
    Vec2 m_rootSize;
    mutable Vec2 m_size;                 // Size() as of m_sizeVersion
    mutable std::uint64_t m_sizeVersion = 0;
    static inline std::uint64_t s_layoutVersion = 1;
};

}  // namespace engine
