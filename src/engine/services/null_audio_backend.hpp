// The silent device: the full channel bookkeeping of a real one, driven by
// Update(dt). Clip lengths come from the file headers, so a clip "ends" when
// it would have ended on a speaker.
#pragma once

#include <map>
#include <vector>

#include "engine/services/audio_backend.hpp"

namespace engine {

class NullAudioBackend final : public AudioBackend {
public:
    std::string_view Name() const override { return "null"; }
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

    // How many one-shots of the channel are still sounding (tests, debug overlay).
    int OneShotCount(AudioChannel channel) const;

private:
    struct Channel {
        AudioClipPtr clip;
        bool loop = false;
        bool playing = false;
        bool paused = false;
        float time = 0.0f;
        float volume = 1.0f;
        std::vector<float> oneShotsLeft;  // seconds left of each one-shot
    };

    Channel* Find(AudioChannel channel);
    const Channel* Find(AudioChannel channel) const;

    std::map<AudioChannel, Channel> m_channels;
    AudioChannel m_nextChannel = 0;
    float m_master = 1.0f;
};

}  // namespace engine
