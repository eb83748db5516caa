/*
 * Loads the game's clips into a map by name and plays them as one-shots on two effect channels.
 * InitManager must run before any sound can play, as it picks the device, allocates the channels
 * and fills the map. It also installs the same device in QzSound2D, which Update then drives and
 * OnDestroy detaches.
 */
#include "support/audio_manager.hpp"

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/resources/resources.hpp"
#include "engine/core/time.hpp"
#include "support/local_storage.hpp"
#include "support/qz_sound2d.hpp"

namespace support {

AudioManager::~AudioManager() {
    if (s_instance == this) s_instance = nullptr;
}

void AudioManager::InitInstance() { s_instance = this; }

void AudioManager::InitManager() {
    // A missing value counts as 1, so sound starts on; both switches come from this one value.
    const bool on = LocalStorage::GetInt(AUDIO_PREFSNAME, 1) == 1;
    m_bgmSwitch = on;
    m_effectSwitch = on;

    if (!m_backend) m_backend = &gameObject()->GetEngine().Audio();
    // The keyed sound service plays on the same device.
    if (QzSound2D::Instance().Backend() != m_backend) QzSound2D::Install(m_backend);
    _bgmSource = m_backend->AllocateChannel();
    _effect1Source = m_backend->AllocateChannel();
    _effect2Source = m_backend->AllocateChannel();
    LoadClips();
}

void AudioManager::LoadClips() {
    // All .wav files go in before any .ogg, so when both share a name the .wav is kept.
    for (const char* ext : {".wav", ".ogg"}) {
        for (const std::string& name : engine::Resources::ListFolder(AUDIO_FOLDER, ext)) {
            const std::string file = engine::Resources::FindFile(std::string(AUDIO_FOLDER) + "/" + name + ext, {});
            auto clip = file.empty() ? nullptr : m_backend->LoadClip(file);
            if (!clip) continue;
            // Two clips of one name would make "shoot" ambiguous: the first one stays.
            if (!_audiosDic.emplace(name, clip).second)
                common::LogError("AudioManager: two clips named " + name + " under " + AUDIO_FOLDER);
        }
    }
}

void AudioManager::PlayASound(const std::string& audioName, int sourceIndex, float volumn) {
    if (!m_effectSwitch || !m_backend) return;
    const engine::AudioChannel channel = sourceIndex != 0 ? _effect2Source : _effect1Source;
    // The volume is set on the channel, and the clip itself plays at scale 1.
    m_backend->SetVolume(channel, volumn);
    auto it = _audiosDic.find(audioName);
    if (it == _audiosDic.end()) return;
    m_backend->PlayOneShot(channel, it->second, 1.0f);
}

void AudioManager::OpenCloseEffect() {
    // Both switches start equal and flip together, so storing one of them is enough.
    m_effectSwitch = !m_effectSwitch;
    m_bgmSwitch = !m_bgmSwitch;
    LocalStorage::SetInt(AUDIO_PREFSNAME, m_effectSwitch ? 1 : 0);
    LocalStorage::Save();
}

void AudioManager::Update() {
    // The 2D player's delayed effects and pool wait on its own clock.
    if (m_backend) QzSound2D::Instance().Update(engine::Time::UnscaledDeltaTime());
}

void AudioManager::OnDestroy() {
    // The keyed player must not outlive the device it plays on.
    if (m_backend && QzSound2D::Instance().Backend() == m_backend) QzSound2D::Install(nullptr);
    if (m_backend) {
        for (auto channel : {_bgmSource, _effect1Source, _effect2Source})
            if (channel != engine::kNoAudioChannel) m_backend->ReleaseChannel(channel);
    }
    // Clearing the channels keeps a second call from releasing them again.
    _bgmSource = _effect1Source = _effect2Source = engine::kNoAudioChannel;
    if (s_instance == this) s_instance = nullptr;
}

}  // namespace support
