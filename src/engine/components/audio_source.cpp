/*
 * Drives one channel of the engine's audio backend for each source. Awake allocates the channel
 * and OnDestroy gives it back; in between, the methods forward to the backend and do nothing, or
 * return a neutral value, when there is none. Clip and loop flag are handed over by Play, so
 * changing them does not affect a clip already started.
 */
#include "engine/components/audio_source.hpp"

#include "engine/engine.hpp"
#include "engine/scene/fields.hpp"

#include <algorithm>

namespace engine {

AudioBackend* AudioSource::Backend() const {
    return gameObject() ? &gameObject()->GetEngine().Audio() : nullptr;
}

void AudioSource::Awake() {
    if (AudioBackend* b = Backend(); b && m_channel == kNoAudioChannel) {
        m_channel = b->AllocateChannel();
        b->SetVolume(m_channel, m_mute ? 0.0f : m_volume);
    }
}

// m_played is set by every Play, so a source that was disabled and enabled again, or was already
// started by code, does not start over by itself.
void AudioSource::OnEnable() {
    if (m_playOnAwake && !m_played && m_clip) Play();
}

void AudioSource::OnDisable() {
    if (AudioBackend* b = Backend()) b->Stop(m_channel);
}

void AudioSource::OnDestroy() {
    if (AudioBackend* b = Backend(); b && m_channel != kNoAudioChannel) b->ReleaseChannel(m_channel);
    m_channel = kNoAudioChannel;
}

void AudioSource::SetVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (AudioBackend* b = Backend()) b->SetVolume(m_channel, m_mute ? 0.0f : m_volume);
}

// Goes through SetVolume to push 0 or the stored volume; m_volume survives muting, so unmuting
// restores it.
void AudioSource::SetMute(bool mute) {
    m_mute = mute;
    SetVolume(m_volume);
}

void AudioSource::Play() {
    m_played = true;
    if (AudioBackend* b = Backend(); b && m_clip) b->Play(m_channel, m_clip, m_loop);
}

void AudioSource::Stop() {
    if (AudioBackend* b = Backend()) b->Stop(m_channel);
}

void AudioSource::Pause() {
    if (AudioBackend* b = Backend()) b->Pause(m_channel);
}

void AudioSource::UnPause() {
    if (AudioBackend* b = Backend()) b->Resume(m_channel);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (AudioBackend* b = Backend(); b && clip) b->PlayOneShot(m_channel, clip, volumeScale);
}

bool AudioSource::IsPlaying() const {
    AudioBackend* b = Backend();
    return b && b->IsPlaying(m_channel);
}

float AudioSource::Time() const {
    AudioBackend* b = Backend();
    return b ? b->Time(m_channel) : 0.0f;
}

// Stores the values without touching the channel; Awake sends the volume when it allocates one.
void AudioSource::ReadFields(const Fields& f) {
    if (f.Has("clip")) m_clip = f.GetClip("clip");
    m_volume = std::clamp(f.Float("volume", m_volume), 0.0f, 1.0f);
    m_loop = f.Bool("loop", m_loop);
    m_mute = f.Bool("mute", m_mute);
    m_playOnAwake = f.Bool("playOnAwake", m_playOnAwake);
}

void AudioListener::SetVolume(float volume) {
    if (Engine* e = Engine::CurrentOrNull()) e->Audio().SetMasterVolume(std::clamp(volume, 0.0f, 1.0f));
}

float AudioListener::Volume() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->Audio().MasterVolume() : 1.0f;
}

}  // namespace engine
