// A vertical scrolling list. The view is this object's rectangle: it clips
// what lies under it (a RectMask2D on the same object) and takes the
// pointer over its whole area. The content object (named by path, usually
// "Viewport/Content" under the view) moves up inside it.
//
// A press on the view, or on anything in it, that moves more than kTapSlop
// before release becomes a drag: the content follows the pointer, and the
// control the press started on is let go without a click, so scrolling
// never counts as a tap on a row. Released, the content glides on and slows
// down; pulled past either end it follows at a fraction and springs back.
// The mouse wheel scrolls by kWheelStep a notch.
//
// The content's extent is measured every frame from its active children's
// rectangles, so a panel that places its rows by position needs nothing
// more. Content that fits in the view does not move, and a press on it
// behaves as anywhere else; content that does not fit may move as far as
// leaves the same gap under its last row as there is above its first. The content and the view share units (no
// scale between them); the offset is in those units, 0 at rest, growing as
// the content moves up.
#pragma once

#include "common/vector.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

class ScrollView : public Graphic {
public:
    // Movement (view units) that turns a press into a drag.
    static constexpr float kTapSlop = 24;
    static constexpr float kWheelStep = 160;

    // The colour (the graphic's own, "color" in files) is the position bar's.
    ScrollView() { m_color = {0.25f, 0.12f, 0.5f, 0.45f}; }

    GameObject* Content() const { return m_content; }
    // Takes `content` at its current place as the rest position (or, set
    // from a file, where it is when the view wakes).
    void SetContent(GameObject* content);

    float Offset() const { return m_offset; }
    // How far the content may move up: 0 when it fits.
    float MaxOffset() const;
    // Moves the content there at once (clamped), stops any glide and shows
    // the position bar for a moment.
    void SetOffset(float offset);
    void ScrollToTop() { SetOffset(0); }
    bool IsDragging() const { return m_dragging; }
    bool IsMoving() const;

    // --- from the event system (screen pixels)
    void BeginPointer(common::Vec2 screen);
    // Called every frame the press is held; true once the press is a drag.
    bool MovePointer(common::Vec2 screen);
    void EndPointer();
    void Wheel(float notches);

    // The position bar; the view is otherwise a hit area only.
    void DrawGraphic(DrawContext& ctx) override;
    // How much the position bar shows (0..1).
    float BarAlpha() const { return m_barAlpha; }
    void ReadFields(const Fields& fields) override;
    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float PointerY(common::Vec2 screen) const;
    float ViewHeight() const;
    void Apply();
    void TakeRest();
    void Glide(float dt);
    void FadeBar(float dt);

    GameObject* m_content = nullptr;
    float m_restY = 0;
    bool m_restTaken = false;
    float m_offset = 0;
    float m_velocity = 0;  // units per second, while gliding or springing back
    bool m_pressed = false;
    bool m_dragging = false;
    float m_pressY = 0;
    float m_pressOffset = 0;
    float m_lastDragOffset = 0;
    bool m_hasTarget = false;  // a wheel step under way
    float m_target = 0;
    float m_barAlpha = 0;
    float m_barHold = 0;  // seconds the bar stays before it fades
};

}  // namespace engine
