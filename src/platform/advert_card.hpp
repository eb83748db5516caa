// The desktop's advert: a full-screen card drawn over the game, marked as an
// advert, with a countdown and a close button. It stands in for the video a
// phone's advert network plays and sends the callbacks that network would:
//   rewarded, watched to the end:  start (100), paid out (101), close (102)
//   rewarded, closed early:        start (100), close (102)
//   interstitial:                  start (113), close (114)
// How it ends is the "ads" setting's: the player decides (ask), it closes
// itself when the countdown ends (watch) or after a moment (skip).
// The card swallows every touch while it is up, as a video would, and the
// game is paused behind it as a phone pauses while the advert's activity is
// in front: game time stands still (prop time, tweens, routines, the ball
// countdown) until the card closes; the card itself runs on real time.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/component.hpp"
#include "platform/desktop_settings.hpp"
#include "platform/qz_utils.hpp"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace platform {

struct AdvertRequest {
    bool rewarded = true;
    int tag = kTagMoPub;   // which network plays it (an AdvertNetworkTag)
    float seconds = 5;     // the advert's length
    AdsMode mode = AdsMode::ask;
    std::string impression;  // the value sent with the callbacks
};

class AdvertCard : public engine::Component {
public:
    static constexpr const char* kTemplate = "Prefabs/Platform/AdvertCard";
    // Seconds a "skip" advert stays up before it is closed.
    static constexpr float kSkipAfter = 1.0f;

    // The card on screen, if any (one at a time).
    static AdvertCard* Showing() { return s_showing; }
    // Builds the card over everything and starts it; null when its
    // template is missing.
    using Sender = std::function<void(std::string message)>;
    static AdvertCard* Open(const AdvertRequest& request, Sender send);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The close button's action: early, or after the reward was earned.
    void Close();
    float Remaining() const { return m_remaining; }
    bool Earned() const { return m_earned; }
    const AdvertRequest& Request() const { return m_request; }
    engine::Button* CloseButton() const { return m_close; }

private:
    void Begin(const AdvertRequest& request, Sender send);
    void Send(int code);
    void Refresh();
    void PauseGame();
    void ResumeGame();

    static inline AdvertCard* s_showing = nullptr;
    AdvertRequest m_request;
    Sender m_send;
    float m_remaining = 0;
    float m_shown = 0;
    bool m_earned = false;
    bool m_closed = false;
    bool m_pausing = false;
    float m_scaleBefore = 1;  // the game's time scale before the card came up
    engine::Text* m_countdown = nullptr;
    engine::Text* m_hint = nullptr;
    engine::Image* m_ring = nullptr;
    engine::Button* m_close = nullptr;
};

}  // namespace platform
