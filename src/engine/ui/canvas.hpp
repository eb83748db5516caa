// A UI canvas: the root of a tree of UI graphics drawn in hierarchy order
// (later siblings on top). Screen-space canvases cover the screen: their
// rectangle is the screen in canvas units, scaled from the 1080 x 1920
// reference resolution by the screen's width (matchWidthOrHeight 0) or
// height (1), and they are placed in front of the camera, so a UI object's
// world position is a real world position (a label can be put over a
// sprite). World-space canvases are placed like any object.
//
// Canvases and world renderers are drawn together sorted by sorting order,
// then by depth; overlay canvases come after everything.
#pragma once

#include "common/vector.hpp"
#include "engine/scene/component.hpp"

namespace engine {

class Camera;

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    Canvas() { m_uiRole = UiRole::Canvas; }
    CanvasRenderMode RenderMode() const { return m_mode; }
    void SetRenderMode(CanvasRenderMode mode) { m_mode = mode; }
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    float PlaneDistance() const { return m_planeDistance; }
    void SetPlaneDistance(float d) { m_planeDistance = d; }
    common::Vec2 ReferenceResolution() const { return m_reference; }
    // Screen pixels per canvas unit for a screen-space canvas.
    float ScaleFactor(int screenWidth, int screenHeight) const;

    // Places a screen-space canvas in front of the camera for this frame.
    void FitToScreen(const Camera& camera, int screenWidth, int screenHeight);

    void ReadFields(const Fields& fields) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    CanvasRenderMode m_mode = CanvasRenderMode::ScreenSpaceCamera;
    int m_sortingOrder = 0;
    float m_planeDistance = 100;
    common::Vec2 m_reference{1080, 1920};
    float m_match = 0;
};

// Opacity and input switch for a UI subtree (a fading panel).
class CanvasGroup : public Component {
public:
    CanvasGroup() { m_uiRole = UiRole::CanvasGroup; }
    float Alpha() const { return m_alpha; }
    void SetAlpha(float alpha) { m_alpha = alpha; }
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool on) { m_interactable = on; }
    bool BlocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { m_blocksRaycasts = on; }
    Tween TweenFade(float alpha, float duration);
    void ReadFields(const Fields& fields) override;

private:
    float m_alpha = 1;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
};

}  // namespace engine
