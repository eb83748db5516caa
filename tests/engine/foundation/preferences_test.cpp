#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/preferences.hpp"

namespace fs = std::filesystem;
using engine::PreferenceStore;

namespace {
// Starts from an empty folder, so that files left by an earlier run cannot change what a test
// finds or counts.
std::string TempFolder(const std::string& name) {
    const auto dir = fs::temp_directory_path() / ("vexel-prefs-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}
}  // namespace

TEST(Preferences, KeepTheTypeEachKeyWasWrittenWithAcrossRestarts) {
    const std::string file = TempFolder("types") + "/preferences.json";
    {
        PreferenceStore store(file);
        store.SetInt("Vexel_AudioSwitch", 0);
        store.SetFloat("Vexel_RateHelper_X", 2.75f);
        store.SetString("user_id", "u-42");
        store.SetString("Vexel_UserBallCount", "7");  // written as text
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore again(file);
    EXPECT_TRUE(again.HasKey("Vexel_AudioSwitch"));
    // The default differs from the stored 0, so a value that was lost would show up as 1.
    EXPECT_EQ(again.GetInt("Vexel_AudioSwitch", 1), 0);
    EXPECT_FLOAT_EQ(again.GetFloat("Vexel_RateHelper_X", 3), 2.75f);
    EXPECT_EQ(again.GetString("user_id", "empty"), "u-42");
    // Read as another type: the default, not a conversion.
    EXPECT_EQ(again.GetInt("Vexel_UserBallCount", -1), -1);
    // The same rule the other way round: an int read as text gives the default "x", not "0".
    EXPECT_EQ(again.GetString("Vexel_AudioSwitch", "x"), "x");
    EXPECT_FALSE(again.HasKey("missing"));
}

TEST(Preferences, UnreadableFileIsMovedAsideAndDefaultsApply) {
    const std::string dir = TempFolder("broken");
    const std::string file = dir + "/preferences.json";
    std::ofstream(file) << "{\"version\":1,\"entries\":{\"a\":{\"type\":\"int\",";  // cut short
    PreferenceStore store(file);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", 5), 5);
    int aside = 0;
    // The name carries a further ending after this prefix, so the test looks through the folder
    // and counts matches; exactly one means the broken text was kept, once.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("preferences.json.unreadable-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
    // A store that began with a broken file is still usable, and its next save creates a good one
    // at the old path.
    store.SetInt("a", 1);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(file).GetInt("a", 0), 1);
}

// A child saves over and over, every save writing the same number under all
// keys; it is killed at a random moment. Whatever is on disk must be one whole
// generation: all keys present and equal.
TEST(Preferences, KillDuringRepeatedSavesLeavesOldOrNewContent) {
    const std::string file = TempFolder("kill") + "/preferences.json";
    {
        // Generation 0 is on disk before any child starts, so even a child killed before its first
        // save leaves a whole file to find.
        PreferenceStore seed(file);
        for (int k = 0; k < 50; ++k) seed.SetInt("k" + std::to_string(k), 0);
        ASSERT_TRUE(seed.Save());
    }
    for (int round = 0; round < 5; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore store(file);
            // This loop has no way out: the child runs until it is killed and never reaches the
            // parent's code below.
            for (int gen = 1;; ++gen) {
                for (int k = 0; k < 50; ++k) store.SetInt("k" + std::to_string(k), gen);
                // The padding runs from 0 to 996 * 40 = 39840 characters, so the file keeps
                // changing length and a mix of two saves would be easier to catch.
                store.SetString("padding", std::string(static_cast<std::size_t>(gen % 997) * 40, 'x'));
                store.Save();
            }
        }
        // The rounds wait 30, 47, 64, 81 and 98 ms, so that the kill falls at different points of
        // the saving.
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + round * 17));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        PreferenceStore after(file);
        // The first key tells which generation survived and the others must agree with it; -1
        // would mean that the file was lost or could not be read.
        const int gen = after.GetInt("k0", -1);
        ASSERT_GE(gen, 0) << "round " << round;
        for (int k = 1; k < 50; ++k) ASSERT_EQ(after.GetInt("k" + std::to_string(k), -1), gen);
    }
}

TEST(Preferences, AtomicWriteLeavesTheOldFileWhenTheFolderIsGone) {
    const std::string dir = TempFolder("gone");
    std::string error;
    // The missing parent folders are not created for the caller: the write fails and the message
    // says so.
    EXPECT_FALSE(engine::WriteFileAtomically(dir + "/missing/sub/file.txt", "x", &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos);
}

// Saves asked for while a frame runs are made once, at the frame's end;
// outside a frame a save writes at once.
TEST(Preferences, SavesDuringAFrameAreOneWriteAtItsEnd) {
    const std::string file = TempFolder("frame") + "/preferences.json";
    const std::string before = engine::Preferences::Store().FilePath();
    engine::Preferences::Reopen(file);
    const auto onDisk = [&] { return PreferenceStore(file).GetInt("coins", -1); };
    engine::Preferences::SetInt("coins", 1);
    ASSERT_TRUE(engine::Preferences::Save());
    EXPECT_EQ(onDisk(), 1);
    {
        const engine::Preferences::FrameSaves frame;
        engine::Preferences::SetInt("coins", 2);
        EXPECT_TRUE(engine::Preferences::Save());
        engine::Preferences::SetInt("coins", 3);
        EXPECT_TRUE(engine::Preferences::Save());
        EXPECT_EQ(onDisk(), 1);  // not yet
        EXPECT_TRUE(engine::Preferences::SaveIfDirty());  // the frame's end
        EXPECT_EQ(onDisk(), 3);
    }
    engine::Preferences::SetInt("coins", 4);
    ASSERT_TRUE(engine::Preferences::Save());
    EXPECT_EQ(onDisk(), 4);
    engine::Preferences::Reopen(before);
    fs::remove_all(fs::path(file).parent_path());
}

// A paced window's heavy frame leaves its write to the next light one, and a
// run of heavy frames defers it only so far; unpaced (headless) frames write
// at once however long they took.
TEST(Preferences, AHeavyWindowFrameLeavesItsWriteToALighterOneWithinABound) {
    const std::string file = TempFolder("deferred") + "/preferences.json";
    const std::string before = engine::Preferences::Store().FilePath();
    engine::Preferences::Reopen(file);
    const auto onDisk = [&] { return PreferenceStore(file).GetInt("coins", -1); };
    constexpr double heavy = engine::Preferences::kBusyFrameMs + 2, light = 0.2;

    engine::Preferences::SetInt("coins", 1);
    EXPECT_TRUE(engine::Preferences::SaveAtFrameEnd(false, heavy));
    EXPECT_EQ(onDisk(), 1) << "headless: written whatever the frame cost";

    engine::Preferences::SetInt("coins", 2);
    EXPECT_TRUE(engine::Preferences::SaveAtFrameEnd(true, heavy));
    EXPECT_EQ(onDisk(), 1) << "left to a lighter frame";
    EXPECT_TRUE(engine::Preferences::SaveAtFrameEnd(true, light));
    EXPECT_EQ(onDisk(), 2);

    engine::Preferences::SetInt("coins", 3);
    for (int i = 0; i < engine::Preferences::kMostFramesDeferred; ++i) {
        EXPECT_TRUE(engine::Preferences::SaveAtFrameEnd(true, heavy));
        ASSERT_EQ(onDisk(), 2) << "heavy frame " << i;
    }
    EXPECT_TRUE(engine::Preferences::SaveAtFrameEnd(true, heavy));
    EXPECT_EQ(onDisk(), 3) << "no later than the bound, heavy or not";

    engine::Preferences::SetInt("coins", 4);
    EXPECT_TRUE(engine::Preferences::SaveAtFrameEnd(true, heavy));
    EXPECT_TRUE(engine::Preferences::SaveIfDirty());  // a quit or focus loss in the meantime
    EXPECT_EQ(onDisk(), 4);
    engine::Preferences::Reopen(before);
    fs::remove_all(fs::path(file).parent_path());
}
