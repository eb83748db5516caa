#include "common/test_folder.hpp"
#include "engine/services/audio_backend.hpp"

#include <unistd.h>

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/services/null_audio_backend.hpp"
#include "engine/services/sdl_mixer_audio_backend.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Kept beside this file, found from the test data folder CMake names: with
// ccache's base folder set, __FILE__ is relative to the build folder, and
// the tests run from another one.
const std::string kOggTone = (fs::path(VEXEL_TEST_DATA_DIR).parent_path() / "engine" / "services" / "data" / "tone.ogg").string();

// Writes the lowest byte first, as RIFF requires, whatever the host's byte order: 22050 (0x5622)
// goes out as 22 56 00 00.
void PutU32(std::ofstream& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

void PutU16(std::ofstream& out, std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
}

// A silent 16-bit mono PCM WAV of the given length, with an extra chunk before
// the data so the reader has to walk the chunk list.
void WriteWav(const fs::path& path, float seconds, std::uint32_t rate = 22050) {
    // The cast drops any part of a frame. At the default rate 0.5 s gives 11025 frames, and two
    // bytes a frame make 22050 data bytes.
    const auto frames = static_cast<std::uint32_t>(seconds * static_cast<float>(rate));
    const std::uint32_t dataBytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header and sums "WAVE", the fmt chunk, the padded
    // LIST chunk and the data chunk: 4 + 24 + 12 + 22058 = 22098 for a 0.5 s file. A chunk added
    // below must be added here too.
    PutU32(out, 4 + (8 + 16) + (8 + 3 + 1) + (8 + dataBytes));
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    PutU32(out, 16);
    PutU16(out, 1);         // PCM
    PutU16(out, 1);         // mono
    PutU32(out, rate);
    PutU32(out, rate * 2);  // byte rate
    PutU16(out, 2);         // block align
    PutU16(out, 16);        // bits
    out.write("LIST", 4);
    PutU32(out, 3);         // odd size: padded to a word
    // Three payload bytes plus the pad byte, which the chunk size of 3 doesn't count. A reader
    // that skipped only 3 bytes would look for the next chunk one byte too early.
    out.write("abc\0", 4);
    out.write("data", 4);
    PutU32(out, dataBytes);
    const std::string silence(dataBytes, '\0');
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testing_support::FreshTestFolder("vexel-audio");
        m_shortWav = (m_dir / "shoot.wav").string();
        WriteWav(m_shortWav, 0.5f);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
    std::string m_shortWav;
};

TEST_F(AudioTest, ClipLengthsComeFromWavAndOggHeaders) {
    float length = 0.0f;
    ASSERT_TRUE(ReadAudioFileLength(m_shortWav, length));
    EXPECT_NEAR(length, 0.5f, 1e-3f);
    ASSERT_TRUE(ReadAudioFileLength(kOggTone, length));
    EXPECT_NEAR(length, 0.75f, 0.01f);

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // reader opens the file.
    std::ofstream(m_dir / "junk.wav") << "not audio at all, just text";
    EXPECT_FALSE(ReadAudioFileLength((m_dir / "junk.wav").string(), length));
    EXPECT_FALSE(ReadAudioFileLength((m_dir / "missing.ogg").string(), length));
}

TEST_F(AudioTest, NullBackendLoadsClipsByFileNameAndRefusesUnreadableOnes) {
    NullAudioBackend audio;
    const AudioClipPtr clip = audio.LoadClip(kOggTone);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "tone");
    EXPECT_NEAR(clip->Length(), 0.75f, 0.01f);
    EXPECT_EQ(audio.LoadClip((m_dir / "missing.wav").string()), nullptr);
}

TEST_F(AudioTest, NullBackendEndsAClipWhenItsLengthHasPlayed) {
    NullAudioBackend audio;
    const AudioClipPtr clip = audio.LoadClip(m_shortWav);
    const AudioChannel channel = audio.AllocateChannel();
    audio.Play(channel, clip, false);
    EXPECT_TRUE(audio.IsPlaying(channel));
    audio.Update(0.3f);
    EXPECT_TRUE(audio.IsPlaying(channel));
    EXPECT_NEAR(audio.Time(channel), 0.3f, 1e-5f);
    // 0.3 + 0.3 = 0.6 s passes the end of the 0.5 s clip, so the channel stops by itself and its
    // time goes back to 0 instead of staying at the end.
    audio.Update(0.3f);
    EXPECT_FALSE(audio.IsPlaying(channel));
    EXPECT_EQ(audio.Time(channel), 0.0f);
}

TEST_F(AudioTest, NullBackendLoopsWrapAroundAndStopEndsThem) {
    NullAudioBackend audio;
    const AudioClipPtr clip = audio.LoadClip(m_shortWav);
    const AudioChannel channel = audio.AllocateChannel();
    audio.Play(channel, clip, true);
    // 0.7 s into a 0.5 s loop reads as 0.2 s: the overshoot carries over into the next pass.
    audio.Update(0.7f);
    EXPECT_TRUE(audio.IsPlaying(channel));
    EXPECT_NEAR(audio.Time(channel), 0.2f, 1e-5f);
    audio.Stop(channel);
    EXPECT_FALSE(audio.IsPlaying(channel));
}

TEST_F(AudioTest, NullBackendOneShotsOverlapAndEachEndsOnItsOwn) {
    NullAudioBackend audio;
    const AudioClipPtr clip = audio.LoadClip(m_shortWav);
    const AudioChannel channel = audio.AllocateChannel();
    audio.PlayOneShot(channel, clip, 1.0f);
    // Staggers the two shots. After the next Update the first is at 0.55 s and done while the
    // second is at 0.3 s; the last Update takes the second to 0.6 s.
    audio.Update(0.25f);
    audio.PlayOneShot(channel, clip, 0.5f);
    EXPECT_EQ(audio.OneShotCount(channel), 2);
    EXPECT_TRUE(audio.IsPlaying(channel));
    audio.Update(0.3f);  // the first has played out
    EXPECT_EQ(audio.OneShotCount(channel), 1);
    audio.Update(0.3f);
    EXPECT_EQ(audio.OneShotCount(channel), 0);
    EXPECT_FALSE(audio.IsPlaying(channel));
}

TEST_F(AudioTest, NullBackendPauseStopsTheClockUntilResume) {
    NullAudioBackend audio;
    const AudioClipPtr clip = audio.LoadClip(m_shortWav);
    const AudioChannel channel = audio.AllocateChannel();
    audio.Play(channel, clip, false);
    audio.Update(0.1f);
    audio.Pause(channel);
    EXPECT_TRUE(audio.IsPaused(channel));
    EXPECT_FALSE(audio.IsPlaying(channel));
    // Five seconds is ten times the clip length, so a clock that ran on while paused would have
    // ended the clip.
    audio.Update(5.0f);
    audio.Resume(channel);
    EXPECT_TRUE(audio.IsPlaying(channel));
    EXPECT_NEAR(audio.Time(channel), 0.1f, 1e-5f);
}

TEST_F(AudioTest, NullBackendVolumesAreClampedAndUnknownChannelsIgnored) {
    NullAudioBackend audio;
    const AudioChannel channel = audio.AllocateChannel();
    EXPECT_EQ(audio.Volume(channel), 1.0f);
    // Out-of-range volumes move to the nearer end of 0 to 1: 1.5 reads back as 1 and -1 as 0.
    audio.SetVolume(channel, 1.5f);
    EXPECT_EQ(audio.Volume(channel), 1.0f);
    audio.SetVolume(channel, -1.0f);
    EXPECT_EQ(audio.Volume(channel), 0.0f);
    audio.SetMasterVolume(0.25f);
    EXPECT_EQ(audio.MasterVolume(), 0.25f);

    const AudioClipPtr clip = audio.LoadClip(m_shortWav);
    // Channel 99 was never handed out, and nullptr is what a failed LoadClip returns, so callers
    // may pass either and nothing starts. A released channel is treated the same way below.
    audio.Play(99, clip, false);
    audio.Play(channel, nullptr, false);
    EXPECT_FALSE(audio.IsPlaying(99));
    EXPECT_FALSE(audio.IsPlaying(channel));
    audio.ReleaseChannel(channel);
    audio.Play(channel, clip, false);
    EXPECT_FALSE(audio.IsPlaying(channel));
}

TEST(CreateAudioBackend, HeadlessGivesTheNullDevice) {
    EXPECT_EQ(CreateAudioBackend(true)->Name(), "null");
}

TEST(CreateAudioBackend, FallsBackToTheNullDeviceWhenNoDeviceOpens) {
    // SDL has no driver of this name, so opening the device fails. The variable holds for the
    // whole process, hence its removal right after the call.
    setenv("SDL_AUDIODRIVER", "vexel-no-such-driver", 1);
    const auto audio = CreateAudioBackend(false);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(audio->Name(), "null");
}

// SDL_mixer on SDL's dummy driver: real mixing, no sound card.
TEST_F(AudioTest, SdlMixerPlaysStopsAndTracksOneShotsOnTheDummyDevice) {
    // Must be set before Open, since SDL reads the variable when it starts its audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = SdlMixerAudioBackend::Open();
    if (!audio) {
        GTEST_SKIP() << "SDL_mixer could not open the dummy audio device";
    }
    const AudioClipPtr wav = audio->LoadClip(m_shortWav);
    const AudioClipPtr ogg = audio->LoadClip(kOggTone);
    ASSERT_NE(wav, nullptr);
    ASSERT_NE(ogg, nullptr);
    EXPECT_EQ(wav->Name(), "shoot");
    EXPECT_NEAR(wav->Length(), 0.5f, 0.01f);
    EXPECT_NEAR(ogg->Length(), 0.75f, 0.02f);
    // Kept as 16-bit mono at the mixer's rate: 0.5 s is 44,100 bytes, not a stereo copy's 88,200.
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    EXPECT_EQ(channels, 1);  // the dummy device takes the format it is asked for
    // alen counts bytes, so the limit is 0.51 s of 2-byte mono samples: 44,982 at 44,100 Hz, which
    // lets 44,100 through and stops 88,200.
    EXPECT_LE(static_cast<const Mix_Chunk*>(wav->Native())->alen, 0.51 * rate * 2);
    EXPECT_EQ(audio->LoadClip((m_dir / "missing.wav").string()), nullptr);

    const AudioChannel music = audio->AllocateChannel();
    const AudioChannel effects = audio->AllocateChannel();
    ASSERT_NE(music, kNoAudioChannel);
    audio->Play(music, ogg, true);
    EXPECT_TRUE(audio->IsPlaying(music));
    audio->Pause(music);
    EXPECT_TRUE(audio->IsPaused(music));
    EXPECT_FALSE(audio->IsPlaying(music));
    audio->Resume(music);
    EXPECT_TRUE(audio->IsPlaying(music));

    // More one-shots than the mixer starts with: it grows instead of dropping them.
    for (int i = 0; i < 20; ++i) {
        audio->PlayOneShot(effects, wav, 0.5f);
    }
    EXPECT_TRUE(audio->IsPlaying(effects));
    audio->SetMasterVolume(0.5f);
    audio->SetVolume(effects, 0.2f);
    // One Stop has to end all 20 one-shots on this channel while the loop on the other channel
    // plays on.
    audio->Stop(effects);
    EXPECT_FALSE(audio->IsPlaying(effects));
    EXPECT_TRUE(audio->IsPlaying(music));
    audio->Stop(music);
    EXPECT_FALSE(audio->IsPlaying(music));
    audio->ReleaseChannel(music);
    audio->ReleaseChannel(effects);
}

}  // namespace
}  // namespace engine
