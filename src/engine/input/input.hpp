// Pointer input: the mouse is the first (and only) touch. Positions are
// screen pixels with the origin at the top left (headless: the 1080 x 1920
// reference screen); Camera::ScreenToWorldPoint turns them into world points.
//
// Game code reads the frame's state through the static calls
// (Input::GetMouseButtonDown(0), Input::GetTouch(0)); the platform feeds
// pointer events, which take effect at the start of the next frame.
#pragma once

#include "common/vector.hpp"

#include <deque>
#include <vector>

namespace engine {

using common::Vec2;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class PointerEventKind { Down, Move, Up, Wheel };

// The keys the game answers. The platform maps its own keys onto them.
enum class Key {
    Back,  // go back one step: Escape on a keyboard, a phone's back button
};

struct PointerEvent {
    PointerEventKind kind;
    Vec2 position;  // not used by Wheel: the wheel turns where the pointer is
    float wheel = 0;  // Wheel: notches, positive turned away from the user
};

class Input {
public:
    // --- what game code reads (the current engine's input)
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 MousePosition();
    static int TouchCount();
    static Touch GetTouch(int index);
    // Whether the key was pressed this frame.
    static bool GetKeyDown(Key key);
    // The same, and the press is used up: one press closes one thing. What
    // lies on top answers in Update; what lies below, in LateUpdate.
    static bool TakeKeyDown(Key key);

    // --- the same on an instance
    bool ButtonDown() const { return m_down; }
    bool ButtonHeld() const { return m_held; }
    bool ButtonUp() const { return m_up; }
    Vec2 Position() const { return m_position; }
    int Touches() const { return (m_held || m_up) ? 1 : 0; }
    Touch FirstTouch() const;
    // Mouse wheel notches of this frame, positive turned away from the user
    // (a list scrolls back toward its top).
    float WheelDelta() const { return m_wheel; }
    bool KeyDown(Key key) const { return key == Key::Back && m_backDown; }
    bool TakeKey(Key key) {
        const bool down = KeyDown(key);
        if (down) m_backDown = false;
        return down;
    }

    // --- the platform side
    void Queue(PointerEvent event) { m_queue.push_back(event); }
    // A key press; it shows in the next BeginFrame (one press per frame,
    // however many were queued).
    void QueueKey(Key key) { m_backQueued |= key == Key::Back; }
    // Applies queued events: at most one press and one release per frame
    // (a press and release queued together both show this frame; a second
    // press waits for the next frame).
    void BeginFrame();

private:
    std::deque<PointerEvent> m_queue;
    bool m_down = false;
    bool m_held = false;
    bool m_up = false;
    bool m_moved = false;
    float m_wheel = 0;
    bool m_backQueued = false;
    bool m_backDown = false;
    Vec2 m_position;
    Vec2 m_lastPosition;
};

}  // namespace engine
