/*
 * Tests sounds played by key: a table row gives the clip names and rules, Common picks a variant
 * and loads it, and QzSound2D plays it on a small pool of voices. The fixture puts a silent device
 * and a fake loader underneath, so no audio files are needed and each requested path is recorded.
 * Time passes only through Advance. Refusals are checked by the returned -1 and by the exact log
 * text.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/log.hpp"
#include "common/random.hpp"
#include "engine/services/null_audio_backend.hpp"
#include "support/common.hpp"
#include "support/qz_sound2d.hpp"
#include "support/sound_template.hpp"

using namespace support;

namespace {

// A silent device and a loader that makes a one-second clip for any known
// name, remembering which paths were asked for.
struct KeyedSound : ::testing::Test {
    engine::NullAudioBackend device;
    std::vector<std::string> loaded;

    void SetUp() override {
        QzSound2D::Install(&device);
        Common::ResetSoundState();
        Common::SetClipLoader([this](const std::string& path) -> engine::AudioClipPtr {
            loaded.push_back(path);
            if (path.find("missing") != std::string::npos) return nullptr;
            return std::make_shared<engine::AudioClip>(path, 1.0f);
        });
    }
    // The loader refers to this fixture: the next test of the process must
    // not call into it once the fixture is gone.
    void TearDown() override {
        Common::SetClipLoader({});
        Common::ResetSoundState();
        QzSound2D::Install(nullptr);
    }

    // The device and the player keep separate clocks, so both are moved by the same frame time.
    // Updating only one would let them drift apart.
    void Advance(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            device.Update(1.0f / 60);
            QzSound2D::Instance().Update(1.0f / 60);
        }
    }
};

// Collects each message logged while body runs, apart from errors. The sink captures the local
// list by reference, so it is removed before returning.
std::vector<std::string> Warnings(const std::function<void()>& body) {
    std::vector<std::string> seen;
    const int sink = common::Log::AddSink([&](common::LogLevel l, std::string_view m) {
        if (l != common::LogLevel::Error) seen.emplace_back(m);
    });
    body();
    common::Log::RemoveSink(sink);
    return seen;
}

}  // namespace

TEST(SoundTemplate, TwentyOneRowsInOneFormAndTheTwoUiSounds) {
    const auto& table = SoundTemplate::Dic();
    EXPECT_EQ(table.size(), 21u);
    for (const auto& [key, row] : table) {
        EXPECT_EQ(key.rfind("Game:", 0), 0u) << key;
        EXPECT_EQ(row.key, key);
        EXPECT_EQ(row.PlayMode, "NoRepetitionRandom");
        EXPECT_EQ(row.Delay, 0);
        EXPECT_FALSE(row.IsLoop);
        EXPECT_EQ(row.Volume, 1);
        EXPECT_TRUE(row.MutexSoundID.empty() && row.MutexAndStopSoundID.empty());
        // Variants are separated by colons, so the count is colons plus one: "a:b:c" has two
        // colons and three variants.
        const auto variants = std::count(row.Name.begin(), row.Name.end(), ':') + 1;
        EXPECT_TRUE(variants == 1 || (variants >= 2 && variants <= 5)) << key;
    }
    ASSERT_NE(SoundTemplate::Tem("Game:ui_page_turn"), nullptr);
    EXPECT_EQ(SoundTemplate::Tem("Game:ui_button1")->Name, "ui_button1");
    EXPECT_EQ(SoundTemplate::Tem("Game:nothing"), nullptr);
}

TEST_F(KeyedSound, FiveVariantsArePickedAtRandomFromTheAudioFolder) {
    common::Random::Seed(3);
    std::set<std::string> picked;
    for (int i = 0; i < 60; ++i) {
        Common::PlaySoundEffect("Game:footstep");
        // The pool has two voices and no time passes in this loop, so later plays are refused. The
        // loader is still asked for the chosen variant each time, which makes its last path a
        // record of the pick.
        picked.insert(loaded.back());
    }
    EXPECT_EQ(picked.size(), 5u);
    EXPECT_TRUE(picked.count("Audio/footstep_1") && picked.count("Audio/footstep_5"));
}

TEST_F(KeyedSound, ReplayingAKeyRemembersOnlyTheNewestInstance) {
    const int first = Common::PlaySoundEffect("Game:ui_button1");
    const int second = Common::PlaySoundEffect("Game:ui_button1");
    ASSERT_NE(first, -1);
    ASSERT_NE(second, -1);
    EXPECT_NE(first, second);
    // The key points at the newest id only, so stopping by key leaves the first instance running;
    // it can still be queried by its own id.
    Common::StopSoundEffect("Game:ui_button1");
    EXPECT_FALSE(Common::IsPlaySoundEffect(second));
    EXPECT_TRUE(Common::IsPlaySoundEffect(first));  // the older one plays on
    // The fifth argument asks for a one-shot, which has no id to hand back, so -1 is no failure
    // here.
    EXPECT_EQ(Common::PlaySoundEffect("Game:ui_page_turn", 0, false, 1, true, nullptr), -1);  // one-shot
    EXPECT_FALSE(Common::IsPlaySoundEffect("Game:win"));  // never played
}

TEST_F(KeyedSound, MutexRowsRefuseOrStopAndFailuresAreReported) {
    SoundTemplate quiet;
    quiet.key = "Game:quiet";
    quiet.Name = "hero_sigh";
    // This row gives way: while the named sound plays, it is refused.
    quiet.MutexSoundID = "Game:win";
    SoundTemplate loud;
    loud.key = "Game:loud";
    loud.Name = "win_big";
    // This row wins: it stops the listed sounds and then plays. The list is split at commas, and
    // "Game:lose" not playing does no harm.
    loud.MutexAndStopSoundID = "Game:win,Game:lose";

    ASSERT_NE(Common::PlaySoundEffect("Game:win"), -1);
    auto logs = Warnings([&] { EXPECT_EQ(Common::PlaySoundEffect("Game:quiet", 0, false, 1, false, &quiet), -1); });
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0], "播放声音失败[被互斥掉了!]: Game:quiet");

    EXPECT_NE(Common::PlaySoundEffect("Game:loud", 0, false, 1, false, &loud), -1);
    EXPECT_FALSE(Common::IsPlaySoundEffect("Game:win"));  // stopped by the loud one
    // The same row that was refused above now plays, because the sound it yields to has been
    // stopped.
    EXPECT_NE(Common::PlaySoundEffect("Game:quiet", 0, false, 1, false, &quiet), -1);

    SoundTemplate empty;
    empty.Name = "";
    SoundTemplate gone;
    gone.Name = "missing_clip";
    // Three ways to fail: a key without a row, a row without a clip name, and a name the loader
    // cannot find. Each returns -1 and logs one line. The messages show the key passed in the
    // call, as these rows have none of their own.
    logs = Warnings([&] {
        EXPECT_EQ(Common::PlaySoundEffect("Game:nope"), -1);
        EXPECT_EQ(Common::PlaySoundEffect("Game:empty", 0, false, 1, false, &empty), -1);
        EXPECT_EQ(Common::PlaySoundEffect("Game:gone", 0, false, 1, false, &gone), -1);
    });
    EXPECT_EQ(logs, (std::vector<std::string>{"not found SoundEffect key:Game:nope",
                                              "没有指定的音效资源-播放失败:Game:empty",
                                              "未找到  Audio Clip :Audio/missing_clip 和 Audio/missing_clip"}));
}

TEST_F(KeyedSound, PoolOfTwoCutsTheOldestAndDelaysWaitForTheClock) {
    auto& player = QzSound2D::Instance();
    auto clip = std::make_shared<engine::AudioClip>("c", 5.0f);
    const int a = player.PlayEffect(clip, false, 1, 0);
    const int b = player.PlayEffect(clip, false, 1, 0);
    // With both voices taken by sounds that have just begun, the new one is refused. After 0.2 s
    // the oldest, a, may be cut and its voice goes to c.
    EXPECT_EQ(player.PlayEffect(clip, false, 1, 0), -1);  // both too young to cut
    Advance(0.2f);
    const int c = player.PlayEffect(clip, false, 1, 0);
    ASSERT_NE(c, -1);
    EXPECT_FALSE(player.IsPlaying(a));
    EXPECT_TRUE(player.IsPlaying(b));

    // Frees both voices, so the delayed sound needs no cut to get one.
    player.StopEffect(b);
    player.StopEffect(c);
    const int d = player.PlayEffect(clip, false, 1, 0.5f);
    EXPECT_TRUE(player.IsPlaying(d));  // counted as playing while it waits
    Advance(0.6f);
    // 0.6 s have passed, about 0.1 s into a 5 s clip after the 0.5 s delay.
    EXPECT_TRUE(player.IsPlaying(d));
}
