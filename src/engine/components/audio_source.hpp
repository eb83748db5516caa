// Audio components over the engine's sound device (the silent null device
// headless, which still keeps time, so IsPlaying behaves the same).
//  AudioSource: one channel per source: a main clip (Play, optionally
//    looping) plus overlapping one-shots, at the source's volume.
//  AudioListener: the master volume (AudioListener::SetVolume).
#pragma once

#include "engine/scene/component.hpp"
#include "engine/services/audio_backend.hpp"

namespace engine {

class AudioSource : public Component {
public:
    const AudioClipPtr& Clip() const { return m_clip; }
    void SetClip(AudioClipPtr clip) { m_clip = std::move(clip); }
    float Volume() const { return m_volume; }
    void SetVolume(float volume);
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool Mute() const { return m_mute; }
    void SetMute(bool mute);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    bool IsPlaying() const;
    // Seconds into the main clip.
    float Time() const;

    void ReadFields(const Fields& fields) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioBackend* Backend() const;

    AudioClipPtr m_clip;
    float m_volume = 1;
    bool m_loop = false;
    bool m_mute = false;
    bool m_playOnAwake = true;
    bool m_played = false;
    AudioChannel m_channel = kNoAudioChannel;
};

class AudioListener : public Component {
public:
    static void SetVolume(float volume);
    static float Volume();
};

}  // namespace engine
