/*
 * Counts shots in stored preferences and shows or hides the tutorial hand while the count is low
 * enough.
 */
#include "play/teach_play.hpp"

#include "support/local_storage.hpp"

namespace play {

void TeachPlay::Init() {
    if (support::LocalStorage::HasKey(key)) sendCount = support::LocalStorage::GetInt(key, 0);
}

void TeachPlay::Add() {
    // Counts 0 to 3 pass, so the stored number stops at 4.
    if (sendCount > condition) return;
    ++sendCount;
    support::LocalStorage::SetInt(key, sendCount);
    support::LocalStorage::Save();
}

void TeachPlay::ShowTeach(double now) {
    if (sendCount > condition || m_isTeching) return;
    if (m_lastTime >= 0.0 && now - m_lastTime < m_dt) return;
    if (!m_hand && makeHand) m_hand = makeHand();
    if (!m_hand) return;
    m_isTeching = true;
    m_lastTime = now;
    m_hand->SetActive(true);
    m_hand->Play();
}

void TeachPlay::HideTeach() {
    // TouchInput calls this on every touched frame; without this return, hideLine would wipe the
    // aim path each time.
    if (!m_isTeching) return;
    if (m_hand) {
        m_hand->Close();
        m_hand->SetActive(false);
    }
    m_isTeching = false;
    if (hideLine) hideLine();
}

void TeachPlay::Reset() {
    m_hand = nullptr;
    m_isTeching = false;
    m_lastTime = -1.0;
    sendCount = 0;
}

}  // namespace play
