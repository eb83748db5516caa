/*
 * Checks the audio manager against a silent device that counts what it is asked to play. Make
 * creates the manager as a component in the fixture's engine, attaches the device and then runs
 * both initialisation steps, which also pick up the stored on/off switch. A test that needs a
 * certain switch value therefore has to store it before calling Make.
 */
#include "support/audio_manager.hpp"

#include "engine/services/null_audio_backend.hpp"
#include "game/ui/ui_fixture.hpp"
#include "support/local_storage.hpp"

namespace uitest {
namespace {

using support::AudioManager;

class AudioManagerTest : public UITest {
protected:
    AudioManager* Make() {
        auto* audio = E().CreateObject("GameStart")->AddComponent<AudioManager>();
        // The device is attached before the initialisation calls, so the manager starts up with
        // the silent backend.
        audio->SetBackend(&device);
        audio->InitInstance();
        audio->InitManager();
        return audio;
    }
    int OneShots(AudioManager* audio, int channel) const {
        return device.OneShotCount(audio->EffectChannel(channel));
    }
    engine::NullAudioBackend device;
};

TEST_F(AudioManagerTest, EveryClipUnderAudiosIsPreloadedByName) {
    AudioManager* audio = Make();
    EXPECT_EQ(AudioManager::Instance(), audio);
    for (const char* name : {"shoot", "clear", "bomb", "link", "turntable"}) EXPECT_TRUE(audio->HasClip(name)) << name;
    EXPECT_TRUE(audio->BgmSwitch());
    EXPECT_TRUE(audio->EffectSwitch());
}

TEST_F(AudioManagerTest, OneShotsGoToTheChosenChannelAndOverlap) {
    AudioManager* audio = Make();
    audio->PlayASound("shoot");
    audio->PlayASound("clear", 0, 0.5f);
    audio->PlayASound("bomb", 1);
    // Both sounds count on channel 0, so the second did not replace the first; a call that names
    // no channel also lands there.
    EXPECT_EQ(OneShots(audio, 0), 2);
    EXPECT_EQ(OneShots(audio, 1), 1);
    EXPECT_FLOAT_EQ(device.Volume(audio->EffectChannel(0)), 0.5f);
    audio->PlayASound("no_such_clip");
    EXPECT_EQ(OneShots(audio, 0), 2);
    EXPECT_EQ(CountLogged("no_such_clip"), 0) << "unknown names are ignored silently";
}

TEST_F(AudioManagerTest, TheSwitchIsStoredAndOnlyOneMeansOn) {
    const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const auto& [stored, on] : cases) {
        support::LocalStorage::SetInt(AudioManager::AUDIO_PREFSNAME, stored);
        // A fresh manager is made for each case because the stored value is taken over during
        // Make. Anything but exactly 1 reads as off, 2 and -1 included.
        AudioManager* audio = Make();
        EXPECT_EQ(audio->EffectSwitch(), on) << stored;
        EXPECT_EQ(audio->BgmSwitch(), on) << stored;
    }
}

TEST_F(AudioManagerTest, WithTheSwitchOffNothingPlaysUntilThePlayerTurnsItOn) {
    support::LocalStorage::SetInt(AudioManager::AUDIO_PREFSNAME, 0);
    AudioManager* audio = Make();
    audio->PlayASound("shoot");
    EXPECT_EQ(OneShots(audio, 0), 0);

    audio->OpenCloseEffect();
    // The fallback of -1 differs from both stored states, so a missing entry could not pass for a
    // saved one.
    EXPECT_EQ(support::LocalStorage::GetInt(AudioManager::AUDIO_PREFSNAME, -1), 1);
    audio->PlayASound("shoot");
    EXPECT_EQ(OneShots(audio, 0), 1);

    // The stored value survives a restart of the preferences.
    engine::Preferences::Reopen(m_dir + "/preferences.json");
    EXPECT_EQ(support::LocalStorage::GetInt(AudioManager::AUDIO_PREFSNAME, -1), 1);
    audio->OpenCloseEffect();
    EXPECT_FALSE(audio->EffectSwitch());
    EXPECT_EQ(support::LocalStorage::GetInt(AudioManager::AUDIO_PREFSNAME, -1), 0);
}

}  // namespace
}  // namespace uitest
