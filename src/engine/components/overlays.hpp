// Frame-rate overlays drawn over everything.
//  ShowFPS: frames over real time, measured every UpdateInterval (0.5 s)
//    seconds, drawn as "FPS:" and the rate with two decimals at (850, 100)
//    and (850, 1700) of the 1080 x 1920 screen, white, size 40.
//  FrameRate: frames over game time, measured every fpsMeasuringDelta (2 s)
//    seconds, drawn in orange at size 40.
// Headless runs step a fixed clock, so both show 60 there.
#pragma once

#include "engine/scene/component.hpp"

namespace engine {

class ShowFPS : public Component {
public:
    float UpdateInterval = 0.5f;
    float Fps() const { return _fps; }

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnGui(Gui& gui) override;
    void ReadFields(const Fields& fields) override;

private:
    double _lastInterval = 0;
    int _frames = 0;
    float _fps = 0;
};

class FrameRate : public Component {
public:
    float fpsMeasuringDelta = 2.0f;
    float Fps() const { return m_FPS; }

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnGui(Gui& gui) override;
    void ReadFields(const Fields& fields) override;

private:
    float timePassed = 0;
    int m_FrameCount = 0;
    float m_FPS = 0;
};

}  // namespace engine
