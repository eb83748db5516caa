// AudioManager: the game's own sound path. It preloads every clip of the
// resource folder "Audios" by name and plays short one-shots on one of two
// effect channels, honouring the sound switch that the settings panel flips
// and that is kept in the stored int "Vexel_AudioSwitch" (1 on, anything
// else off). A music channel exists but nothing plays on it.
// Main thread only; the one instance sits on the start-up object.
#pragma once

#include <map>
#include <string>

#include "engine/scene/component.hpp"
#include "engine/services/audio_backend.hpp"
#include "support/i_manager.hpp"

namespace support {

class AudioManager : public engine::Component, public IManager {
public:
    static constexpr const char* AUDIO_PREFSNAME = "Vexel_AudioSwitch";
    static constexpr const char* AUDIO_FOLDER = "Audios";

    static AudioManager* Instance() { return s_instance; }

    ~AudioManager() override;

    void InitInstance() override;
    // Reads the switch, makes the three channels and preloads the clips.
    void InitManager() override;

    // Plays the named clip once on channel 1 (sourceIndex != 0) or 0; names
    // that were not preloaded are ignored without a message.
    void PlayASound(const std::string& audioName, int sourceIndex = 0, float volumn = 1.0f);
    // Flips both switches and stores the sound switch.
    void OpenCloseEffect();

    bool BgmSwitch() const { return m_bgmSwitch; }
    bool EffectSwitch() const { return m_effectSwitch; }
    bool HasClip(const std::string& name) const { return _audiosDic.count(name) != 0; }
    std::size_t ClipCount() const { return _audiosDic.size(); }
    engine::AudioChannel EffectChannel(int index) const { return index ? _effect2Source : _effect1Source; }

    // The device the channels live on: the engine's unless a test sets one
    // before InitManager.
    void SetBackend(engine::AudioBackend* backend) { m_backend = backend; }

    void Update() override;
    void OnDestroy() override;

private:
    void LoadClips();

    static inline AudioManager* s_instance = nullptr;

    engine::AudioBackend* m_backend = nullptr;
    engine::AudioChannel _bgmSource = engine::kNoAudioChannel;
    engine::AudioChannel _effect1Source = engine::kNoAudioChannel;
    engine::AudioChannel _effect2Source = engine::kNoAudioChannel;
    std::map<std::string, engine::AudioClipPtr> _audiosDic;
    bool m_bgmSwitch = true;
    bool m_effectSwitch = true;
};

}  // namespace support
