#include "engine/input/input.hpp"

#include "engine/engine.hpp"

namespace engine {

bool Input::GetMouseButtonDown(int button) { return button == 0 && Engine::Current().Input().ButtonDown(); }
bool Input::GetMouseButton(int button) { return button == 0 && Engine::Current().Input().ButtonHeld(); }
bool Input::GetMouseButtonUp(int button) { return button == 0 && Engine::Current().Input().ButtonUp(); }
Vec2 Input::MousePosition() { return Engine::Current().Input().Position(); }
int Input::TouchCount() { return Engine::Current().Input().Touches(); }
bool Input::GetKeyDown(Key key) { return Engine::Current().Input().KeyDown(key); }
bool Input::TakeKeyDown(Key key) { return Engine::Current().Input().TakeKey(key); }
Touch Input::GetTouch(int index) {
    (void)index;
    return Engine::Current().Input().FirstTouch();
}

Touch Input::FirstTouch() const {
    Touch t;
    t.position = m_position;
    t.deltaPosition = m_position - m_lastPosition;
    // A tap pressed and released within one frame reports Began, although ButtonUp is true as
    // well.
    if (m_down) t.phase = TouchPhase::Began;
    else if (m_up) t.phase = TouchPhase::Ended;
    else t.phase = m_moved ? TouchPhase::Moved : TouchPhase::Stationary;
    return t;
}

void Input::BeginFrame() {
    m_lastPosition = m_position;
    m_down = false;
    m_up = false;
    m_moved = false;
    m_wheel = 0;
    m_backDown = m_backQueued;
    m_backQueued = false;
    bool sawUp = false;
    while (!m_queue.empty()) {
        const PointerEvent e = m_queue.front();
        if (e.kind == PointerEventKind::Wheel) {
            m_wheel += e.wheel;
            m_queue.pop_front();
            continue;
        }
        if (e.kind == PointerEventKind::Down) {
            if (m_held) {  // a press while held: a repeat, ignored
                m_queue.pop_front();
                continue;
            }
            if (sawUp) break;  // the next press belongs to the next frame
            m_down = true;
            m_held = true;
        } else if (e.kind == PointerEventKind::Up) {
            if (!m_held) {
                m_queue.pop_front();
                continue;
            }
            sawUp = true;
            m_up = true;
            m_held = false;
        } else if (sawUp) {
            break;  // motion after the release belongs to the next frame
        }
        if (e.position.x != m_position.x || e.position.y != m_position.y) m_moved = true;
        m_position = e.position;
        m_queue.pop_front();
    }
}

}  // namespace engine
