/*
 * Simulates playback as pure timekeeping. Play and PlayOneShot set up a channel's state, Update
 * moves it forward and ends what has run out, and the queries read it back, so without Update no
 * clip reaches its end. Channel ids have to come from AllocateChannel; calls with an unknown id
 * change nothing or return a neutral value.
 */
#include "engine/services/null_audio_backend.hpp"

#include <algorithm>
#include <cmath>

#include "common/log.hpp"

namespace engine {

namespace {

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

AudioClipPtr NullAudioBackend::LoadClip(const std::string& path) {
    float length = 0.0f;
    if (!ReadAudioFileLength(path, length)) {
        common::LogWarning("audio: cannot read clip \"" + path + "\"");
        return nullptr;
    }
    return std::make_shared<const AudioClip>(AudioClipNameFromPath(path), length);
}

NullAudioBackend::Channel* NullAudioBackend::Find(AudioChannel channel) {
    const auto it = m_channels.find(channel);
    return it == m_channels.end() ? nullptr : &it->second;
}

const NullAudioBackend::Channel* NullAudioBackend::Find(AudioChannel channel) const {
    const auto it = m_channels.find(channel);
    return it == m_channels.end() ? nullptr : &it->second;
}

AudioChannel NullAudioBackend::AllocateChannel() {
    // Ids count upwards and a released one is not handed out again, so a stale id finds no channel
    // instead of a newer owner's.
    const AudioChannel id = m_nextChannel++;
    m_channels.emplace(id, Channel{});
    return id;
}

void NullAudioBackend::ReleaseChannel(AudioChannel channel) { m_channels.erase(channel); }

void NullAudioBackend::Play(AudioChannel channel, const AudioClipPtr& clip, bool loop) {
    Channel* c = Find(channel);
    if (c == nullptr || !clip) {
        return;
    }
    // Starts from the beginning even if the same clip is already playing. Clearing the pause also
    // lets the channel's one-shots run on.
    c->clip = clip;
    c->loop = loop;
    c->playing = true;
    c->paused = false;
    c->time = 0.0f;
}

void NullAudioBackend::PlayOneShot(AudioChannel channel, const AudioClipPtr& clip, float) {
    Channel* c = Find(channel);
    if (c == nullptr || !clip) {
        return;
    }
    // Only the seconds left are kept, so copies of one clip can overlap. On a paused channel the
    // countdown waits for Resume.
    c->oneShotsLeft.push_back(clip->Length());
}

void NullAudioBackend::Stop(AudioChannel channel) {
    Channel* c = Find(channel);
    if (c == nullptr) {
        return;
    }
    c->playing = false;
    c->paused = false;
    c->time = 0.0f;
    c->oneShotsLeft.clear();
}

void NullAudioBackend::Pause(AudioChannel channel) {
    if (Channel* c = Find(channel)) {
        // An idle channel does not become paused, so IsPaused is not true with nothing to resume.
        c->paused = c->playing || !c->oneShotsLeft.empty();
    }
}

void NullAudioBackend::Resume(AudioChannel channel) {
    if (Channel* c = Find(channel)) {
        c->paused = false;
    }
}

bool NullAudioBackend::IsPlaying(AudioChannel channel) const {
    const Channel* c = Find(channel);
    return c != nullptr && !c->paused && (c->playing || !c->oneShotsLeft.empty());
}

bool NullAudioBackend::IsPaused(AudioChannel channel) const {
    const Channel* c = Find(channel);
    return c != nullptr && c->paused;
}

float NullAudioBackend::Time(AudioChannel channel) const {
    const Channel* c = Find(channel);
    // Pausing leaves playing set, so a paused clip still reports its position.
    return c != nullptr && c->playing ? c->time : 0.0f;
}

void NullAudioBackend::SetVolume(AudioChannel channel, float volume) {
    if (Channel* c = Find(channel)) {
        c->volume = Clamp01(volume);
    }
}

float NullAudioBackend::Volume(AudioChannel channel) const {
    const Channel* c = Find(channel);
    return c != nullptr ? c->volume : 0.0f;
}

void NullAudioBackend::SetMasterVolume(float volume) { m_master = Clamp01(volume); }

int NullAudioBackend::OneShotCount(AudioChannel channel) const {
    const Channel* c = Find(channel);
    return c != nullptr ? static_cast<int>(c->oneShotsLeft.size()) : 0;
}

void NullAudioBackend::Update(float dt) {
    if (dt <= 0.0f) {
        return;
    }
    for (auto& [id, c] : m_channels) {
        if (c.paused) {
            continue;
        }
        if (c.playing) {
            c.time += dt;
            // Only Play sets playing, and it rejects a null clip, so the clip can be used here
            // unchecked.
            const float length = c.clip->Length();
            if (c.time >= length) {
                if (c.loop && length > 0.0f) {
                    // Keeps the overshoot: a 2 s loop at 1.9 s with a step of 0.3 s reaches 2.2
                    // and wraps to 0.2. A clip of zero length ends instead, as fmod by zero gives
                    // NaN.
                    c.time = std::fmod(c.time, length);
                } else {
                    c.playing = false;
                    c.time = 0.0f;
                }
            }
        }
        for (float& left : c.oneShotsLeft) {
            left -= dt;
        }
        std::erase_if(c.oneShotsLeft, [](float left) { return left <= 0.0f; });
    }
}

}  // namespace engine
