// Sound through SDL_mixer. Each audio channel owns one mixer channel for its
// main clip; one-shots take any free mixer channel (more are allocated when
// all are busy) and are remembered as belonging to their audio channel, so
// Stop, Pause and volume changes reach them too.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/services/audio_backend.hpp"

namespace engine {

class SdlMixerAudioBackend final : public AudioBackend {
public:
    // Opens the default device (44.1 kHz stereo); null with a warning on failure.
    static std::unique_ptr<SdlMixerAudioBackend> Open();
    ~SdlMixerAudioBackend() override;

    std::string_view Name() const override { return "sdl_mixer"; }
    AudioClipPtr LoadClip(const std::string& path) override;
    AudioChannel AllocateChannel() override;
    void ReleaseChannel(AudioChannel channel) override;
    void Play(AudioChannel channel, const AudioClipPtr& clip, bool loop) override;
    void PlayOneShot(AudioChannel channel, const AudioClipPtr& clip, float volumeScale) override;
    void Stop(AudioChannel channel) override;
    void Pause(AudioChannel channel) override;
    void Resume(AudioChannel channel) override;
    bool IsPlaying(AudioChannel channel) const override;
    bool IsPaused(AudioChannel channel) const override;
    float Time(AudioChannel channel) const override;
    void SetVolume(AudioChannel channel, float volume) override;
    float Volume(AudioChannel channel) const override;
    void SetMasterVolume(float volume) override;
    float MasterVolume() const override { return m_master; }
    void Update(float dt) override;
    std::vector<AudioChannel> ChannelIds() const override {
        std::vector<AudioChannel> ids;
        for (const auto& entry : m_channels) ids.push_back(entry.first);
        return ids;
    }

private:
    SdlMixerAudioBackend() = default;

    struct OneShot {
        int mixerChannel;
        AudioClipPtr clip;  // keeps the chunk alive while it sounds
        float volumeScale;
    };
    struct Channel {
        int mixerChannel = -1;
        AudioClipPtr clip;
        bool loop = false;
        bool paused = false;
        float time = 0.0f;
        float volume = 1.0f;
        std::vector<OneShot> oneShots;
    };

    Channel* Find(AudioChannel channel);
    const Channel* Find(AudioChannel channel) const;
    int FreeMixerChannel();
    void ApplyVolume(const Channel& channel);
    static int MixerVolume(float volume);

    std::map<AudioChannel, Channel> m_channels;
    std::vector<bool> m_mixerUsed;  // mixer channels reserved as main channels
    AudioChannel m_nextChannel = 0;
    float m_master = 1.0f;
    bool m_ownsSdlAudio = false;
};

}  // namespace engine
