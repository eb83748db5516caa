/*
 * Works out UI sizes and local positions from anchors, pivot and the parent's rectangle. Sizes are
 * computed on demand and cached against a layout version shared by all rectangles, while positions
 * are written to the object by Relayout, which goes down the tree. A setter that affects size must
 * therefore call LayoutChanged before Relayout, or the positions would come from stale sizes.
 */
#include "engine/ui/rect_transform.hpp"

#include "engine/scene/fields.hpp"
#include "engine/scene/game_object.hpp"

namespace engine {

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    m_anchorMin = min;
    m_anchorMax = max;
    LayoutChanged();
    Relayout();
}

void RectTransform::SetPivot(Vec2 pivot) {
    m_pivot = pivot;
    // A pivot moves the rectangle but leaves its size alone, so the cached sizes stay valid.
    Relayout();
}

void RectTransform::SetSizeDelta(Vec2 size) {
    m_sizeDelta = size;
    LayoutChanged();
    Relayout();
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    m_anchoredPosition = position;
    Relayout();
}

void RectTransform::SetRootSize(Vec2 size) {
    // A repeated call with the same size costs nothing. The m_isRoot test lets the first call
    // through even if the size equals the initial one.
    if (m_isRoot && size == m_rootSize) return;
    m_isRoot = true;
    m_rootSize = size;
    LayoutChanged();
    Relayout();
}

Vec2 RectTransform::ParentSize() const {
    GameObject* parent = gameObject() ? gameObject()->Parent() : nullptr;
    // With no parent rectangle the anchored span is zero, so the size is just m_sizeDelta.
    if (!parent || !parent->Rect()) return {0, 0};
    return parent->Rect()->Size();
}

Vec2 RectTransform::ParentPivotOffset() const {
    GameObject* parent = gameObject() ? gameObject()->Parent() : nullptr;
    if (!parent || !parent->Rect()) return {0, 0};
    const RectF r = parent->Rect()->Rect();
    return {r.x, r.y};
}

Vec2 RectTransform::WorkOutSize() const {
    const Vec2 ps = ParentSize();
    // Anchors 0 to 1 under a parent 1080 wide with a size delta of -40 give 1080 - 40 = 1040.
    // Equal anchors give the size delta itself.
    m_size = {(m_anchorMax.x - m_anchorMin.x) * ps.x + m_sizeDelta.x,
              (m_anchorMax.y - m_anchorMin.y) * ps.y + m_sizeDelta.y};
    // The stamp makes Size() return m_size until the next LayoutChanged.
    m_sizeVersion = s_layoutVersion;
    return m_size;
}

Vec2 RectTransform::AnchorReference() const {
    const Vec2 ps = ParentSize();
    const Vec2 origin = ParentPivotOffset();
    // The pivot picks a point between the two anchors. With anchors 0 to 1 and pivot 0.5 this is
    // 0.5; under a centred parent 1080 wide the reference is -540 + 0.5 * 1080 = 0, the parent's
    // middle.
    const float ax = m_anchorMin.x + (m_anchorMax.x - m_anchorMin.x) * m_pivot.x;
    const float ay = m_anchorMin.y + (m_anchorMax.y - m_anchorMin.y) * m_pivot.y;
    return {origin.x + ax * ps.x, origin.y + ay * ps.y};
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
    const RectF r = Rect();
    const Affine2D& m = gameObject()->LocalToWorld();
    out[0] = m.Apply({r.x, r.y});
    out[1] = m.Apply({r.x, r.y + r.h});
    out[2] = m.Apply({r.x + r.w, r.y + r.h});
    out[3] = m.Apply({r.x + r.w, r.y});
}

void RectTransform::Relayout() {
    GameObject* o = gameObject();
    if (!o) return;
    // A root's position is set from outside, so just its children are placed. Depth is kept for
    // the others.
    if (!m_isRoot) {
        const Vec2 ref = AnchorReference();
        const common::Vec3 cur = o->LocalPosition();
        o->SetLocalPositionRaw({ref.x + m_anchoredPosition.x, ref.y + m_anchoredPosition.y, cur.z});
    }
    // A child without a rectangle ends the descent, and nothing below it is laid out again from
    // here.
    for (const auto& child : o->Children())
        if (child->Rect()) child->Rect()->Relayout();
}

void RectTransform::SetLocalPositionFromTransform(common::Vec3 position) {
    GameObject* o = gameObject();
    if (m_isRoot) {
        o->SetLocalPositionRaw(position);
        return;
    }
    const Vec2 ref = AnchorReference();
    // This is the reverse of Relayout: a reference of 100 and a position of 130 store 30, so the
    // next Relayout arrives at 130 again. The children need no update, as their layout depends on
    // this size and pivot, not on its position.
    m_anchoredPosition = {position.x - ref.x, position.y - ref.y};
    o->SetLocalPositionRaw(position);
}

void RectTransform::ReadFields(const Fields& f) {
    m_anchorMin = f.Vec2("anchorMin", m_anchorMin);
    m_anchorMax = f.Vec2("anchorMax", m_anchorMax);
    // A single "anchor" overrides both ends, giving a rectangle that does not stretch with its
    // parent.
    if (f.Has("anchor")) m_anchorMin = m_anchorMax = f.Vec2("anchor", m_anchorMin);
    m_pivot = f.Vec2("pivot", m_pivot);
    m_sizeDelta = f.Vec2("size", m_sizeDelta);
    m_anchoredPosition = f.Vec2("position", m_anchoredPosition);
    // The fields were stored directly, so one version step and one Relayout cover them all.
    LayoutChanged();
    Relayout();
}

}  // namespace engine
