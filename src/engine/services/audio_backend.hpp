// The sound device behind audio sources. A channel is what one audio source
// owns: one main clip (Play, optionally looping) plus any number of
// overlapping one-shots. Volumes are 0..1; what reaches the speaker is
// clip volume x channel volume x master volume.
//  - The null backend (headless, or no sound card) plays nothing but keeps the
//    same bookkeeping, advanced by Update(dt), so game logic that asks
//    IsPlaying or Time behaves the same with and without a device.
//  - Calls on an unknown channel or with a null clip do nothing (IsPlaying
//    gives false); they are the game's mistakes, not worth a crash.
//  - Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/audio_clip.hpp"

namespace engine {

using AudioChannel = int;
inline constexpr AudioChannel kNoAudioChannel = -1;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // "null" or "sdl_mixer", for logs and tests.
    virtual std::string_view Name() const = 0;

    // Loads a WAV or OGG file (a file-system path); null and a warning when it
    // cannot be read.
    virtual AudioClipPtr LoadClip(const std::string& path) = 0;

    // A new silent channel at volume 1; channels live until released.
    virtual AudioChannel AllocateChannel() = 0;
    // Stops everything on it and forgets it.
    virtual void ReleaseChannel(AudioChannel channel) = 0;

    // Replaces the channel's main clip and starts it from the beginning.
    virtual void Play(AudioChannel channel, const AudioClipPtr& clip, bool loop) = 0;
    // Plays the clip once on top of whatever the channel plays, at channel
    // volume x volumeScale; earlier one-shots keep playing.
    virtual void PlayOneShot(AudioChannel channel, const AudioClipPtr& clip,
                             float volumeScale) = 0;
    // Stops the main clip and the channel's one-shots.
    virtual void Stop(AudioChannel channel) = 0;
    virtual void Pause(AudioChannel channel) = 0;
    virtual void Resume(AudioChannel channel) = 0;

    // True while the main clip or any one-shot of the channel is sounding
    // (a paused channel is not playing).
    virtual bool IsPlaying(AudioChannel channel) const = 0;
    virtual bool IsPaused(AudioChannel channel) const = 0;
    // Seconds into the main clip; 0 when it is not playing.
    virtual float Time(AudioChannel channel) const = 0;

    virtual void SetVolume(AudioChannel channel, float volume) = 0;
    virtual float Volume(AudioChannel channel) const = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual float MasterVolume() const = 0;

    // Advances the backend's clock by the frame's real time: the null device
    // ends finished clips here; SDL_mixer notices channels that went quiet.
    virtual void Update(float dt) = 0;

    // Every channel allocated and not released.
    virtual std::vector<AudioChannel> ChannelIds() const = 0;

    // The game went to the background: pauses every sounding channel and
    // remembers which, so ResumeAll wakes exactly those (a channel its owner
    // paused stays paused).
    void PauseAll() {
        if (m_allPaused) return;
        m_allPaused = true;
        for (AudioChannel id : ChannelIds()) {
            if (!IsPlaying(id)) continue;
            Pause(id);
            m_pausedByPauseAll.push_back(id);
        }
    }
    void ResumeAll() {
        if (!m_allPaused) return;
        m_allPaused = false;
        for (AudioChannel id : m_pausedByPauseAll) Resume(id);
        m_pausedByPauseAll.clear();
    }
    bool AllPaused() const { return m_allPaused; }

private:
    bool m_allPaused = false;
    std::vector<AudioChannel> m_pausedByPauseAll;
};

// headless: the null backend. Otherwise SDL_mixer; if the device cannot be
// opened the null backend is returned and a warning logged.
std::unique_ptr<AudioBackend> CreateAudioBackend(bool headless);

}  // namespace engine
