// CameraRadioHelper: keeps the board's width on screen whatever the screen's
// shape, by sizing the orthographic camera from the height / width ratio.
// ScreenBangs: moves the top layout down on screens without a notch.
#pragma once

#include "engine/scene/component.hpp"

namespace engine {
class Camera;
}

namespace play {

class CameraRadioHelper : public engine::Component {
public:
    engine::Camera* cam = nullptr;
    float CurrentScreenRatio = 0.0f;
    float defaultFieldOfView = 9.6f;

    void ReadFields(const engine::Fields& f) override;
    void Start() override;
    void LateUpdate() override;

private:
    void Apply();
};

class ScreenBangs : public engine::Component {
public:
    void Start() override;
};

}  // namespace play
