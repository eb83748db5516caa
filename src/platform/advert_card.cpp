#include "platform/advert_card.hpp"

#include <cmath>

#include "common/log.hpp"
#include "common/number_format.hpp"
#include "common/text_format.hpp"
#include "engine/core/time.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "platform/qz_utils.hpp"
#include "ui/text_getter.hpp"

namespace platform {
namespace {

// A missing part is logged and comes back as null, so a card with an incomplete template still
// runs; callers have to check the result.
template <typename T>
T* Find(engine::GameObject* root, const char* path) {
    engine::GameObject* o = root->Find(path);
    T* t = o ? o->GetComponent<T>() : nullptr;
    if (!t) common::LogWarning(std::string("advert card: no ") + path);
    return t;
}

void SetText(engine::GameObject* root, const char* path, int key) {
    if (auto* t = Find<engine::Text>(root, path)) t->SetText(ui::TextGetter::Get(key));
}

}  // namespace

AdvertCard* AdvertCard::Open(const AdvertRequest& request, Sender send) {
    engine::GameObject* o = engine::Engine::Current().Instantiate(kTemplate);
    AdvertCard* card = o ? o->GetComponent<AdvertCard>() : nullptr;
    if (!card) {
        common::LogError(std::string("advert card: the template ") + kTemplate + " is missing");
        // An object without the AdvertCard component would have nothing to close it, so it is
        // removed here.
        if (o) engine::Engine::Current().QueueDestroy(o);
        return nullptr;
    }
    // Keeps a scene change from destroying the card before it has sent its closing code.
    engine::Engine::Current().DontDestroyOnLoad(o);
    card->Begin(request, std::move(send));
    return card;
}

void AdvertCard::Awake() {
    engine::GameObject* root = gameObject();
    m_countdown = Find<engine::Text>(root, "card/countdown");
    m_hint = Find<engine::Text>(root, "card/hint");
    m_ring = Find<engine::Image>(root, "card/ring");
    m_close = Find<engine::Button>(root, "closeButton");
    SetText(root, "badge/label", ui::kTextAdvertBadge);
    SetText(root, "card/title", ui::kTextAdvertTitle);
    SetText(root, "card/body", ui::kTextAdvertBody);
    if (m_close) m_close->OnClick().Subscribe([this] { Close(); });
}

void AdvertCard::Begin(const AdvertRequest& request, Sender send) {
    s_showing = this;
    m_request = request;
    m_send = std::move(send);
    m_remaining = request.seconds;
    PauseGame();
    common::LogInfo(std::string("advert: ") + (request.rewarded ? "rewarded video" : "interstitial") + " of " +
                    common::FloatText(request.seconds) + " s on screen (ads " + AdsModeName(request.mode) + ")");
    Send(request.rewarded ? QzUtils::ACTION_VOID_CALLBACK_VIDEO_START
                          : QzUtils::ACTION_VOID_CALLBACK_VIDEO_INTERSTITIAL_START);
    Refresh();
}

void AdvertCard::Update() {
    if (m_closed) return;
    // The card lies over everything: the back key is its alone, and does
    // what its close button does.
    if (engine::Input::TakeKeyDown(engine::Key::Back) && m_close && m_close->gameObject()->ActiveInHierarchy()) {
        m_close->Click();
        return;
    }
    const float dt = engine::Time::UnscaledDeltaTime();
    m_shown += dt;
    if (m_request.mode == AdsMode::skip && m_shown >= std::min(kSkipAfter, m_request.seconds * 0.5f)) {
        Close();
        return;
    }
    if (m_remaining > 0) {
        m_remaining = std::max(0.0f, m_remaining - dt);
        if (m_remaining <= 0 && m_request.rewarded) {
            m_earned = true;
            common::LogInfo("advert: watched to the end, reward earned");
            Send(QzUtils::ACTION_VOID_CALLBACK_VIDEO_REWARD);
        }
    }
    if (m_remaining <= 0 && m_request.mode != AdsMode::ask) {
        Close();
        return;
    }
    Refresh();
}

void AdvertCard::Close() {
    if (m_closed) return;
    m_closed = true;
    common::LogInfo(std::string("advert: closed ") + (m_remaining > 0 ? "early" : "after the end"));
    Send(m_request.rewarded ? QzUtils::ACTION_VOID_CALLBACK_VIDEO_CLOSE
                            : QzUtils::ACTION_VOID_CALLBACK_VIDEO_INTERSTITIAL_CLOSE);
    if (s_showing == this) s_showing = nullptr;
    ResumeGame();
    engine::Engine::Current().QueueDestroy(gameObject());
}

void AdvertCard::OnDestroy() {
    if (s_showing == this) s_showing = nullptr;
    ResumeGame();
}

void AdvertCard::PauseGame() {
    if (m_pausing) return;
    m_pausing = true;
    m_scaleBefore = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0);
}

void AdvertCard::ResumeGame() {
    if (!m_pausing) return;
    m_pausing = false;
    engine::Time::SetTimeScale(m_scaleBefore);
}

void AdvertCard::Send(int code) {
    // With tag 1, impression "abc" and code 100 the message is "1#$#abc#$#100".
    if (m_send) m_send(std::to_string(m_request.tag) + "#$#" + m_request.impression + "#$#" + std::to_string(code));
}

void AdvertCard::Refresh() {
    const int whole = static_cast<int>(std::ceil(m_remaining));
    if (m_countdown) m_countdown->SetText(whole > 0 ? std::to_string(whole) : "");
    if (m_ring) m_ring->SetFillAmount(m_request.seconds > 0 ? m_remaining / m_request.seconds : 0);
    if (!m_hint) return;
    if (!m_request.rewarded)
        m_hint->SetText(common::FormatText(ui::TextGetter::Get(ui::kTextAdvertEndsIn), {whole}));
    else if (m_earned)
        m_hint->SetText(ui::TextGetter::Get(ui::kTextAdvertRewardEarned));
    else
        m_hint->SetText(common::FormatText(ui::TextGetter::Get(ui::kTextAdvertRewardIn), {whole}) + "\n" +
                        ui::TextGetter::Get(ui::kTextAdvertLosesReward));
}

}  // namespace platform
