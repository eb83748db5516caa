// The desktop's push permission request: a small dialog over the game that
// asks whether the game may send notifications, with "Allow" and "Not now".
// Either answer closes it and goes to the handler once.
#pragma once

#include <functional>

#include "engine/scene/component.hpp"

namespace engine {
class Button;
}

namespace platform {

class PushPermissionDialog : public engine::Component {
public:
    static constexpr const char* kTemplate = "Prefabs/Platform/PushPermissionDialog";
    using Answer = std::function<void(bool allowed)>;

    // Builds the dialog over everything; null when its template is missing.
    static PushPermissionDialog* Open(Answer answer);
    static PushPermissionDialog* Showing() { return s_showing; }

    void Awake() override;
    // The back key answers "Not now".
    void Update() override;
    void OnDestroy() override;
    void Choose(bool allowed);

    engine::Button* AllowButton() const { return m_allow; }
    engine::Button* LaterButton() const { return m_later; }

private:
    static inline PushPermissionDialog* s_showing = nullptr;
    Answer m_answer;
    bool m_answered = false;
    engine::Button* m_allow = nullptr;
    engine::Button* m_later = nullptr;
};

}  // namespace platform
