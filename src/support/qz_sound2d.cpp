/*
 * Plays 2D sounds on channels borrowed from an audio device that the player does not own.
 * PlayEffect takes a pool slot, gives it a fresh id and either starts it or leaves it pending
 * until Update has moved the clock far enough. Later calls find the slot by that id, and an id
 * whose slot was reused simply matches nothing. Muting sets volumes to zero and leaves the
 * channels running, whereas the separate effect and background flags refuse new sounds outright.
 */
#include "support/qz_sound2d.hpp"

#include "engine/preferences.hpp"
#include "engine/services/null_audio_backend.hpp"

namespace support {
namespace {
// The silent device is made before the shared player, so it is destroyed
// after it: the player's destructor still releases its channels on it.
engine::NullAudioBackend& Silent() {
    static engine::NullAudioBackend silent;
    return silent;
}

std::unique_ptr<QzSound2D>& Shared() {
    Silent();
    static std::unique_ptr<QzSound2D> player;
    return player;
}
}  // namespace

QzSound2D& QzSound2D::Instance() {
    auto& player = Shared();
    if (!player) {
        // No device installed yet (tools, tests): a silent one keeps the bookkeeping.
        player = std::make_unique<QzSound2D>(&Silent());
    }
    return *player;
}

// The new player is built before the old one is destroyed, so both hold channels for a moment.
// References taken earlier from Instance() dangle afterwards, and ids start again at 1. The device
// must outlive the player, whose destructor releases channels on it.
void QzSound2D::Install(engine::AudioBackend* backend) { Shared() = std::make_unique<QzSound2D>(backend); }

QzSound2D::QzSound2D(engine::AudioBackend* backend) : m_backend(backend) {
    m_mute = engine::Preferences::GetInt("isSound2DMute", 0) == 1;
    m_muteEffects = engine::Preferences::GetInt("isSound2DMuteSoundEffect", 0) == 1;
    m_muteBackground = engine::Preferences::GetInt("isSound2DMuteBackground", 0) == 1;
    // Without a device the pool stays empty, so FindSlot finds nothing and the calls that take an
    // id do nothing.
    if (!m_backend) return;
    m_pool.resize(EFFECT_SOURCE_POOL_SIZE);
    for (auto& slot : m_pool) slot.channel = m_backend->AllocateChannel();
    m_background = m_backend->AllocateChannel();
    m_oneShots = m_backend->AllocateChannel();
    SetMute(m_mute);
}

QzSound2D::~QzSound2D() {
    if (!m_backend) return;
    for (auto& slot : m_pool) m_backend->ReleaseChannel(slot.channel);
    m_backend->ReleaseChannel(m_background);
    m_backend->ReleaseChannel(m_oneShots);
}

QzSound2D::Slot* QzSound2D::FindSlot(int id) {
    // Free slots carry id -1, the same value a refused PlayEffect returns; the id >= 0 test keeps
    // such a caller from matching one.
    for (auto& slot : m_pool)
        if (slot.id == id && id >= 0) return &slot;
    return nullptr;
}

const QzSound2D::Slot* QzSound2D::FindSlot(int id) const {
    return const_cast<QzSound2D*>(this)->FindSlot(id);
}

QzSound2D::Slot* QzSound2D::TakeSlot() {
    Slot* oldest = nullptr;
    for (auto& slot : m_pool) {
        // An effect that ended by itself keeps its id, so the device decides whether the slot is
        // free. A paused effect still counts as busy.
        const bool busy = slot.pending || (slot.id >= 0 && m_backend->IsPlaying(slot.channel)) ||
                          (slot.id >= 0 && m_backend->IsPaused(slot.channel));
        if (!busy) return &slot;
        if (!slot.pending && m_clock - slot.startedAt >= EFFECT_MIN_PLAY_TIME &&
            (!oldest || slot.startedAt < oldest->startedAt))
            oldest = &slot;
    }
    return oldest;
}

void QzSound2D::Start(Slot& slot) {
    slot.pending = false;
    slot.startedAt = m_clock;
    m_backend->SetVolume(slot.channel, m_mute ? 0.0f : slot.volume);
    m_backend->Play(slot.channel, slot.clip, slot.loop);
}

int QzSound2D::PlayEffect(const engine::AudioClipPtr& clip, bool loop, float volume, float delay) {
    if (!clip || !m_backend || m_muteEffects) return -1;
    Slot* slot = TakeSlot();
    if (!slot) return -1;
    // A cut effect may still be sounding, and with a delayed successor nothing else would silence
    // it until that one starts.
    m_backend->Stop(slot->channel);
    slot->id = m_nextId++;
    slot->clip = clip;
    slot->loop = loop;
    slot->volume = volume;
    // A delayed effect holds its slot and id from now on. With a delay of 0.5 at clock 2.0, it
    // starts in the first Update that brings the clock to 2.5 or more.
    if (delay > 0) {
        slot->pending = true;
        slot->startAt = m_clock + delay;
    } else {
        Start(*slot);
    }
    return slot->id;
}

void QzSound2D::PlayEffectOneShot(const engine::AudioClipPtr& clip, float volume) {
    if (!clip || !m_backend || m_muteEffects) return;
    m_backend->PlayOneShot(m_oneShots, clip, volume);
}

void QzSound2D::StopEffect(int id) {
    if (Slot* slot = FindSlot(id)) {
        m_backend->Stop(slot->channel);
        // Clearing this keeps a delayed effect from starting after it was stopped.
        slot->pending = false;
        slot->id = -1;
        slot->clip.reset();
    }
}

bool QzSound2D::IsPlaying(int id) const {
    const Slot* slot = FindSlot(id);
    if (!slot) return false;
    return slot->pending || m_backend->IsPlaying(slot->channel);
}

void QzSound2D::PauseEffect(int id) {
    if (Slot* slot = FindSlot(id)) m_backend->Pause(slot->channel);
}

void QzSound2D::ResumeEffect(int id) {
    if (Slot* slot = FindSlot(id)) m_backend->Resume(slot->channel);
}

void QzSound2D::PlayBackgroundMusic(const engine::AudioClipPtr& clip, float volume) {
    if (!clip || !m_backend || m_muteBackground) return;
    m_backend->SetVolume(m_background, m_mute ? 0.0f : volume);
    m_backend->Play(m_background, clip, true);
}

void QzSound2D::SetMute(bool mute) {
    m_mute = mute;
    if (!m_backend) return;
    // Each slot remembers its own volume, so unmuting restores the level its effect was started
    // with.
    for (auto& slot : m_pool) m_backend->SetVolume(slot.channel, mute ? 0.0f : slot.volume);
    m_backend->SetVolume(m_oneShots, mute ? 0.0f : 1.0f);
    m_backend->SetVolume(m_background, mute ? 0.0f : 1.0f);
}

void QzSound2D::Update(float dt) {
    m_clock += dt;
    for (auto& slot : m_pool)
        if (slot.pending && m_clock >= slot.startAt) Start(slot);
}

}  // namespace support
