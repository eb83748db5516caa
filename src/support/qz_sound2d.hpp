// QzSound2D: the 2D sound player behind the keyed sound effects. It owns one
// background channel and a pool of EFFECT_SOURCE_POOL_SIZE effect channels;
// each playing effect is known by an integer id. When every pool channel is
// busy, the oldest effect that has played at least EFFECT_MIN_PLAY_TIME is
// cut for the new one; if none has, the new effect is refused (-1). Delayed
// effects wait on the player's own clock, advanced by Update(dt).
// Its mute flags are read once from the stored ints "isSound2DMute",
// "isSound2DMuteSoundEffect" and "isSound2DMuteBackground" (1 = muted).
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/audio_backend.hpp"

namespace support {

class QzSound2D {
public:
    static constexpr int EFFECT_SOURCE_POOL_SIZE = 2;
    static constexpr float EFFECT_MIN_PLAY_TIME = 0.1f;

    // The player over the game's audio device (set once at start-up).
    static QzSound2D& Instance();
    static void Install(engine::AudioBackend* backend);

    explicit QzSound2D(engine::AudioBackend* backend);
    ~QzSound2D();
    QzSound2D(const QzSound2D&) = delete;
    QzSound2D& operator=(const QzSound2D&) = delete;

    // An id, or -1 when the clip is missing, effects are muted or the pool is busy.
    int PlayEffect(const engine::AudioClipPtr& clip, bool loop, float volume, float delay);
    void PlayEffectOneShot(const engine::AudioClipPtr& clip, float volume);
    void StopEffect(int id);
    bool IsPlaying(int id) const;
    void PauseEffect(int id);
    void ResumeEffect(int id);
    void PlayBackgroundMusic(const engine::AudioClipPtr& clip, float volume);

    bool Mute() const { return m_mute; }
    void SetMute(bool mute);
    bool MuteSoundEffect() const { return m_muteEffects; }
    bool MuteBackground() const { return m_muteBackground; }

    void Update(float dt);
    engine::AudioBackend* Backend() const { return m_backend; }

private:
    struct Slot {
        engine::AudioChannel channel = engine::kNoAudioChannel;
        int id = -1;
        float startedAt = 0;   // player clock when it started sounding
        float startAt = 0;     // for a delayed effect: when it should start
        bool pending = false;  // waiting for its delay
        bool loop = false;
        float volume = 1;
        engine::AudioClipPtr clip;
    };
    Slot* FindSlot(int id);
    const Slot* FindSlot(int id) const;
    Slot* TakeSlot();
    void Start(Slot& slot);

    engine::AudioBackend* m_backend;
    std::vector<Slot> m_pool;
    engine::AudioChannel m_background = engine::kNoAudioChannel;
    engine::AudioChannel m_oneShots = engine::kNoAudioChannel;
    int m_nextId = 1;
    float m_clock = 0;
    bool m_mute = false;
    bool m_muteEffects = false;
    bool m_muteBackground = false;
};

}  // namespace support
