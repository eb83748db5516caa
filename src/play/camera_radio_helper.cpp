/*
 * Refits the orthographic camera whenever the screen's shape changes, and places a layout object
 * according to the notch. Start finds the camera if none is set and applies once; LateUpdate then
 * compares the current ratio with CurrentScreenRatio, which Apply stores.
 */
#include "play/camera_radio_helper.hpp"

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/fields.hpp"
#include "platform/qz_utils.hpp"
#include "play/camera_ratio.hpp"

namespace play {

void CameraRadioHelper::ReadFields(const engine::Fields& f) {
    defaultFieldOfView = f.Float("defaultFieldOfView", defaultFieldOfView);
}

void CameraRadioHelper::Start() {
    if (!cam) cam = GetComponent<engine::Camera>();
    Apply();
}

void CameraRadioHelper::LateUpdate() {
    engine::Engine& e = gameObject()->GetEngine();
    const float ratio = static_cast<float>(e.ScreenHeight()) / static_cast<float>(e.ScreenWidth());
    if (ratio != CurrentScreenRatio) Apply();
}

void CameraRadioHelper::Apply() {
    if (!cam) return;
    engine::Engine& e = gameObject()->GetEngine();
    // Returning before the store keeps the old ratio, so LateUpdate tries again on the next frame.
    if (e.ScreenWidth() <= 0) return;
    const float ratio = static_cast<float>(e.ScreenHeight()) / static_cast<float>(e.ScreenWidth());
    // A 1080 x 2400 screen gives 2.222 / 1.778 x 9.6 = 12.0.
    cam->SetOrthographicSize(OrthographicSizeFor(ratio, defaultFieldOfView));
    CurrentScreenRatio = ratio;
}

void ScreenBangs::Start() {
    if (platform::QzUtils::HasNotchInScreen()) {
        common::LogInfo("刘海屏");
        return;
    }
    common::LogInfo("非刘海屏");
    gameObject()->SetLocalPosition({0.0f, 60.0f, 0.0f});
}

}  // namespace play
