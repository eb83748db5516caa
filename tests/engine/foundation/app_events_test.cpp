// Focus and minimise changes reach the components, pause and resume the
// sound, and save the stored preferences; stored preferences reach the disk
// at the end of the frame that stored them; SIGTERM ends the loop cleanly.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/test_folder.hpp"
#include "engine/core/quit_signals.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/services/audio_backend.hpp"

namespace {

namespace fs = std::filesystem;

// Keeps the callbacks in one list in the order they arrive, so a single comparison at the end
// checks both that each came once and that their order was right.
class FocusProbe : public engine::Component {
public:
    std::vector<std::string> seen;
    void OnApplicationFocus(bool focus) override { seen.push_back(focus ? "focus" : "blur"); }
    void OnApplicationPause(bool pause) override { seen.push_back(pause ? "pause" : "resume"); }
};

// A silent 16-bit mono WAV of one second.
std::string WriteWav(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    // Both helpers write a value's bytes as they lie in memory, which gives the little-endian
    // fields a WAV needs when the machine is little-endian.
    const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // One second is 8000 samples of two bytes, so 16000 bytes of sound.
    const std::uint32_t rate = 8000, bytes = rate * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first eight bytes: 36 bytes of remaining header plus 16000
    // of sound gives 16036.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out << std::string(bytes, '\0');
    return path.string();
}

class AppEvents : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testing_support::FreshTestFolder("vexel-app-events");
        // The preferences are pointed at the test's own folder before the engine exists, so
        // nothing here touches a player's real file.
        engine::Preferences::Reopen((m_dir / "preferences.json").string());
        engine::EngineConfig config;
        config.headless = true;
        m_engine = std::make_unique<engine::Engine>(config);
    }
    void TearDown() override {
        // The engine goes first, while the folder it was using still exists.
        m_engine.reset();
        fs::remove_all(m_dir);
    }
    // Opens a second store on the same file, so it sees what was saved and not what the shared
    // preferences hold in memory. The answer is -1 when the file has no such int.
    int OnDisk(const std::string& key) const {
        return engine::PreferenceStore((m_dir / "preferences.json").string()).GetInt(key, -1);
    }

    fs::path m_dir;
    std::unique_ptr<engine::Engine> m_engine;
};

TEST_F(AppEvents, StoredValuesReachTheDiskAtTheEndOfTheirFrame) {
    engine::Preferences::SetInt("user_id", 42);
    EXPECT_EQ(OnDisk("user_id"), -1);
    m_engine->Step(1.0f / 60);
    EXPECT_EQ(OnDisk("user_id"), 42);
    EXPECT_FALSE(engine::Preferences::Store().Dirty());
}

TEST_F(AppEvents, GoingAwayPausesTheSoundSavesAndTellsEveryComponent) {
    auto* probe = m_engine->CreateObject("probe")->AddComponent<FocusProbe>();
    engine::AudioBackend& audio = m_engine->Audio();
    const auto clip = audio.LoadClip(WriteWav(m_dir / "hum.wav"));
    ASSERT_NE(clip, nullptr);
    const auto music = audio.AllocateChannel(), held = audio.AllocateChannel();
    audio.Play(music, clip, true);
    audio.Play(held, clip, true);
    audio.Pause(held);  // its owner paused it

    engine::Preferences::SetInt("Fresher", 1);
    // Both events are raised before one Step, and the checks come after it, so a single frame has
    // to handle the pair.
    m_engine->RaiseAppEvent(engine::AppEvent::FocusLost);
    m_engine->RaiseAppEvent(engine::AppEvent::Minimized);
    m_engine->Step(1.0f / 60);
    EXPECT_EQ(OnDisk("Fresher"), 1);
    EXPECT_TRUE(audio.IsPaused(music));
    EXPECT_FALSE(m_engine->Focused());
    EXPECT_TRUE(m_engine->Paused());

    // Focus and minimising count separately: restoring the window lifts only one of the two
    // reasons for silence, and the music has to wait for the other.
    m_engine->RaiseAppEvent(engine::AppEvent::Restored);
    m_engine->Step(1.0f / 60);
    EXPECT_TRUE(audio.IsPaused(music)) << "still without focus";
    m_engine->RaiseAppEvent(engine::AppEvent::FocusGained);
    m_engine->Step(1.0f / 60);
    EXPECT_TRUE(audio.IsPlaying(music));
    // Resuming must bring back only what the engine itself paused, or a sound its owner had
    // stopped would start playing when the player returns.
    EXPECT_TRUE(audio.IsPaused(held)) << "what its owner paused stays paused";
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
}

TEST_F(AppEvents, SigtermEndsTheLoopAndTheStoredValuesAreOnDisk) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        engine::InstallQuitSignals();
        engine::Preferences::SetString("Vexel_AUTHORIZATION", "token");
        while (!m_engine->QuitRequested()) m_engine->Step(1.0f / 60);
        // The signal can arrive before the first Step, and then the loop body never runs, so the
        // value would still be waiting in memory here.
        engine::Preferences::SaveIfDirty();
        // Leaves without running TearDown, which would delete the folder the parent is about to
        // read, and without reporting test results a second time.
        std::_Exit(0);
    }
    // Time for the child to install its handlers; until then SIGTERM has its default effect and
    // kills the process.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of quitting";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(engine::PreferenceStore((m_dir / "preferences.json").string()).GetString("Vexel_AUTHORIZATION"), "token");
}

}  // namespace
