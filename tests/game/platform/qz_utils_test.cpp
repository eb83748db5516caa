/*
 * Checks both directions of the traffic between the game and its platform library. Outgoing
 * helpers pack an action code and their arguments into one call, which the fixture's library
 * records and, where text is returned, answers from a table keyed by action code. Incoming
 * messages hold a tag, a value and an action code parted by "#$#"; the code decides which event is
 * raised, and codes that no event claims go to the last callback handed over. Lock keys, the
 * bridge class name and the mute switch are shared state, so the order of calls within a test
 * matters.
 */
#include "platform/qz_utils.hpp"

#include <random>

#include "engine/services/audio_backend.hpp"
#include "platform/application_scene.hpp"
#include "platform_fixture.hpp"
#include "support/qz_sound2d.hpp"

namespace platformtest {
namespace {

using platform::ADType;
using platform::NativeArgs;
using platform::QzUtils;

TEST_F(PlatformTest, CallFormsReachTheirLibraryMethodWithTheArgumentList) {
    // Every recorded call carries this name, so a value unlike the usual one shows that the
    // setting is really passed on.
    platform::NativeBridge::SetBridgeClassName("org.example.Bridge");
    library->answers[QzUtils::ACTION_RETSTR_GET_PACKAGENAME] = "com.vexel.bubbles";

    QzUtils::CallAction_Void(QzUtils::ACTION_VOID_TRACK_EVENT, "ball_fire");
    QzUtils::CallAction_Void_Callback(QzUtils::ACTION_VOID_TRY_GET_GAID, 7, "x", nullptr);
    EXPECT_EQ(QzUtils::GetPackageName(), "com.vexel.bubbles");

    ASSERT_EQ(library->calls.size(), 3u);
    EXPECT_EQ(library->calls[0].bridgeClass, "org.example.Bridge");
    EXPECT_EQ(library->calls[0].method, "android_callaction_void");
    // The action code leads the argument list, here 108, and the event name follows it as text.
    EXPECT_EQ(library->calls[0].args, (NativeArgs{108, std::string("ball_fire")}));
    EXPECT_EQ(library->calls[1].method, "android_callaction_void_callback");
    // With a callback the tag goes between the code and the text, giving 5, 7, "x". The callback
    // itself is not among the arguments.
    EXPECT_EQ(library->calls[1].args, (NativeArgs{5, 7, std::string("x")}));
    EXPECT_EQ(library->calls[2].method, "android_callaction_retstring");
    // GetPackageName takes no argument, yet an empty string still follows the action code.
    EXPECT_EQ(library->calls[2].args, (NativeArgs{1, std::string()}));
    // The class name is shared, so it is set again here instead of leaving org.example.Bridge
    // behind for later tests.
    platform::NativeBridge::SetBridgeClassName("com.vexel.bubbles.Bridge");
}

TEST_F(PlatformTest, OnlyTheTextYIsAYes) {
    // The comparison is exact and case-sensitive, so an empty answer or a longer word starting
    // with Y counts as no.
    const std::pair<std::string, bool> cases[] = {{"Y", true}, {"y", false}, {"N", false}, {"", false}, {"Yes", false}};
    for (const auto& [answer, yes] : cases) {
        library->answers[QzUtils::ACTION_RETSTR_CHECK_NETWORK_AVAILABLE] = answer;
        // Despite the VOID in its name this code gets a text answer, which
        // IsLeastOneRewardVideoReady turns into its bool.
        library->answers[QzUtils::ACTION_VOID_LEAST_ONE_HAS_REWARDED] = answer;
        library->answers[QzUtils::ACTION_RETSTR_HAS_NOTCH_IN_SCREEN] = answer;
        EXPECT_EQ(QzUtils::IsNetworkAvailable(), yes) << answer;
        EXPECT_EQ(QzUtils::IsLeastOneRewardVideoReady(false, "u"), yes) << answer;
        EXPECT_EQ(QzUtils::HasNotchInScreen(), yes) << answer;
    }
}

TEST_F(PlatformTest, TwoPartArgumentsAreJoinedWithSemicolonsAndTheMailWithBars) {
    QzUtils::TrackRevenue(2, 0.0125);
    QzUtils::IsLeastOneRewardVideoReady(true, "unit-r");
    // The first argument is a lock key. It is remembered for GetLastRewardVideoLockKey and left
    // out of the text sent, which is only "N;unit-r".
    QzUtils::PlayHigherEcpmVideo("playRewardVideo_3", false, "unit-r");
    QzUtils::SetMopubAdsUnitId("r", "i");
    QzUtils::SendMail("a@b.c", "Hello", "Body");
    QzUtils::Vibrate(250);
    const std::vector<std::pair<int, std::string>> expected = {
        {107, "2;0.0125"}, {109, "Y;unit-r"}, {110, "N;unit-r"}, {115, "r;i"}, {4, "a@b.c|Hello|Body"}, {3, "250"}};
    // The count must match before the loop, which indexes both lists by position and would read
    // past the end if a call were missing.
    ASSERT_EQ(library->calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(library->calls[i].args, (NativeArgs{expected[i].first, expected[i].second})) << i;
    EXPECT_EQ(QzUtils::GetLastRewardVideoLockKey(), "playRewardVideo_3");
}

TEST_F(PlatformTest, CallbackMessagesSplitIntoExactlyThreeFields) {
    struct Case {
        std::string text;
        bool ok;
        int tag;
        std::string value;
        int action;
    };
    // Only the whole "#$#" separates fields, so a lone "#" or "$#" may stand inside a value. Both
    // numbers may carry a sign: "+999" reads as 999. In the last case the value alone fills
    // kMaxCallbackBytes, and the ten bytes around it push the message over the limit.
    const Case cases[] = {
        {"1#$#{\"a\":1}#$#102", true, 1, "{\"a\":1}", 102},
        {"0#$##$#14", true, 0, "", 14},                                      // empty value
        {"1#$#{\"id\":\"#5\",\"n\":\"$#\"}#$#101", true, 1, "{\"id\":\"#5\",\"n\":\"$#\"}", 101},  // "#" inside
        {"-3#$#x#$#+999", true, -3, "x", 999},
        {"1#$#102", false, 0, "", 0},                                        // two fields
        {"1#$#a#$#b#$#102", false, 0, "", 0},                                // four fields
        {"", false, 0, "", 0},
        {"one#$#x#$#102", false, 0, "", 0},                                  // tag not a number
        {"1#$#x#$#10 2", false, 0, "", 0},                                   // code not a number
        {"1#$#x#$#99999999999", false, 0, "", 0},                            // out of range
        {"1#$#\xC3\x28#$#102", false, 0, "", 0},                             // not UTF-8
        {"1#$#" + std::string(QzUtils::kMaxCallbackBytes, 'a') + "#$#102", false, 0, "", 0},
    };
    for (const Case& c : cases) {
        const auto m = QzUtils::ParseCallbackMessage(c.text);
        // The message is cut to 40 characters because one case is as long as the size limit.
        ASSERT_EQ(m.has_value(), c.ok) << c.text.substr(0, 40);
        if (!m) continue;
        EXPECT_EQ(m->tag, c.tag);
        EXPECT_EQ(m->value, c.value);
        EXPECT_EQ(m->action, c.action);
    }
}

TEST_F(PlatformTest, UnclaimedCodesGoToTheLastCallbackDelegateAndBadMessagesToNobody) {
    std::vector<std::pair<int, std::string>> got;
    int starts = 0;
    QzUtils::OnGetFreeRewardVideoStart.Subscribe([&](const std::string&, const std::string&, int) { ++starts; });

    // No callback has been handed over yet, so the unclaimed code has no receiver and is only
    // logged.
    QzUtils::Native_Callback(Callback(0, "x", 999));
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(CountLogged("unknown action code 999", common::LogLevel::Warning), 1);

    // The delegate is kept after this call returns, which is why it receives the next 999 although
    // it was passed along with a different action.
    QzUtils::CallAction_Void_Callback(QzUtils::ACTION_VOID_TRY_GET_GAID, 0, "",
                                      [&](int tag, const std::string& value) { got.emplace_back(tag, value); });
    QzUtils::Native_Callback(Callback(0, "x", 999));
    QzUtils::Native_Callback(Callback(4, "", 100));  // claimed, even by an event only one listens to
    QzUtils::Native_Callback(Callback(5, "", 116));  // claimed with no listener at all
    // The code 999 would reach the delegate, but four fields here and two in the next message make
    // both malformed, so they are dropped before the code is looked at.
    QzUtils::Native_Callback("1#$#a#$#b#$#999");
    QzUtils::Native_Callback("2#$#999");
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{0, "x"}}));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(CountLogged("native callback ignored", common::LogLevel::Warning), 2);
}

// Shows the lock a rewarded video leaves behind for each sequence of callbacks.
TEST_F(PlatformTest, OnlyAPayoutOfThePlayingVideoUnlocksItsKey) {
    const std::string turntable = QzUtils::RewardVideoLockKey(ADType::turntable);
    EXPECT_EQ(turntable, "playRewardVideo_3");
    std::vector<std::string> closes;
    // The lock is read inside the close event, so each entry records what a listener would find at
    // that very moment.
    QzUtils::OnGetFreeRewardVideoClose.Subscribe(
        [&](const std::string&, const std::string& key, int) { closes.push_back(key + ":" + (QzUtils::IsGetFreeUnlocked(key) ? "open" : "locked")); });

    QzUtils::Native_Callback(Callback(1, "", 101));  // nothing was started
    EXPECT_FALSE(QzUtils::IsGetFreeUnlocked(turntable));
    EXPECT_TRUE(QzUtils::GetLastRewardVideoLockKey().empty());

    // Starting a video makes its key the current one and locks it. The payout (101) between start
    // (100) and close (102) then unlocks it, so the first close records "open".
    QzUtils::PlayGetFreeRewardVideo(turntable);
    QzUtils::Native_Callback(Callback(1, "", 100));
    QzUtils::Native_Callback(Callback(1, "", 101));
    QzUtils::Native_Callback(Callback(1, "", 102));

    QzUtils::PlayGetFreeRewardVideo(turntable);  // the same kind again starts locked
    EXPECT_FALSE(QzUtils::IsGetFreeUnlocked(turntable));
    QzUtils::Native_Callback(Callback(1, "", 102));
    // The close ended the video, so this payout has no playing key to unlock.
    QzUtils::Native_Callback(Callback(1, "", 101));  // a late payout after the close
    EXPECT_FALSE(QzUtils::IsGetFreeUnlocked(turntable));

    EXPECT_EQ(closes, (std::vector<std::string>{turntable + ":open", turntable + ":locked"}));
    QzUtils::ClearGetFreeUnlocked();
    // A key that was never played reads as locked instead of failing.
    EXPECT_FALSE(QzUtils::IsGetFreeUnlocked("missing"));
}

TEST_F(PlatformTest, AdvertsSilenceTheGameAndCloseRestoresItUnlessMuted) {
    engine::AudioBackend& audio = E().Audio();
    // Starting from full volume makes both the drop to 0 and the return to 1 visible. Codes 100
    // and 102 form one pair of open and close, 113 and 114 the other.
    audio.SetMasterVolume(1);
    QzUtils::Native_Callback(Callback(1, "", 100));
    EXPECT_EQ(audio.MasterVolume(), 0.0f);
    QzUtils::Native_Callback(Callback(1, "", 102));
    EXPECT_EQ(audio.MasterVolume(), 1.0f);
    QzUtils::Native_Callback(Callback(1, "", 113));
    EXPECT_EQ(audio.MasterVolume(), 0.0f);
    QzUtils::Native_Callback(Callback(1, "", 114));
    EXPECT_EQ(audio.MasterVolume(), 1.0f);

    // With the mute on, the close must leave the volume at 0, or an advert would switch the sound
    // back on against the player's setting.
    support::QzSound2D::Instance().SetMute(true);
    QzUtils::Native_Callback(Callback(1, "", 100));
    QzUtils::Native_Callback(Callback(1, "", 102));
    EXPECT_EQ(audio.MasterVolume(), 0.0f);
    support::QzSound2D::Instance().SetMute(false);
}

TEST_F(PlatformTest, RandomCallbackTextsNeverCrashOrClaimAnEvent) {
    int raised = 0;
    QzUtils::OnAppFlyerConversionData.Subscribe([&](const std::string&, int) { ++raised; });
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 rng(20261224);
    // The pieces favour separators and numbers, so that some random texts parse, while broken
    // UTF-8 bytes and an oversized number exercise the rejections.
    const std::string pieces[] = {"#$#", "#", "$", "1", "14", "-", "+", "999999999999", "{", "\"", "\xFF", "\xC3", "\x80", "a", ""};
    int wellFormed14 = 0;
    for (int i = 0; i < 5000; ++i) {
        std::string text;
        const int n = static_cast<int>(rng() % 8);
        for (int k = 0; k < n; ++k) text += pieces[rng() % std::size(pieces)];
        // About one text in fifty gets a run of one repeated byte, up to nearly twice the size
        // limit, so lengths on both sides of it occur.
        if (rng() % 50 == 0) text += std::string(rng() % (2 * QzUtils::kMaxCallbackBytes), static_cast<char>(rng()));
        // The parser serves as the yardstick: each text it accepts with code 14 must raise the
        // event once, and no other text may.
        const auto m = QzUtils::ParseCallbackMessage(text);
        if (m && m->action == 14) ++wellFormed14;
        QzUtils::Native_Callback(text);
    }
    EXPECT_EQ(raised, wellFormed14) << "only well-formed messages reach an event";
}

TEST_F(PlatformTest, CallbacksReachTheApplicationComponentOnALaterFrame) {
    engine::GameObject* object = E().CreateObject("anything");
    // Adding the component gives the object the name the library addresses, whatever it was called
    // before.
    object->AddComponent<platform::QzApplication>();
    ASSERT_EQ(object->Name(), platform::QzApplication::LibraryObjectName());
    std::vector<std::string> values;
    QzUtils::OnAppFlyerConversionData.Subscribe([&](const std::string& v, int) { values.push_back(v); });

    // The message is only queued here; the next step hands it to the component, which raises the
    // event.
    platform::NativeBridge::DeliverCallback(Callback(1, "{\"af_status\":\"Organic\"}", 14));
    EXPECT_TRUE(values.empty()) << "never inside the call";
    Step();
    EXPECT_EQ(values, (std::vector<std::string>{"{\"af_status\":\"Organic\"}"}));
}

TEST_F(PlatformTest, CanClickAcceptsAKeyOnceEveryInterval) {
    EXPECT_TRUE(QzUtils::CanClick(0.5f));
    EXPECT_FALSE(QzUtils::CanClick(0.5f));
    // Each key has its own interval, so "other" is accepted while the keyless form is still
    // blocked.
    EXPECT_TRUE(QzUtils::CanClick("other", 0.5f));
    Step(31);
    EXPECT_TRUE(QzUtils::CanClick(0.5f));
}

TEST_F(PlatformTest, StoredFlagsAreSavedAtOnce) {
    EXPECT_FALSE(QzUtils::Organic());
    EXPECT_TRUE(QzUtils::IsFirstInto());
    QzUtils::SetOrganic(true);
    QzUtils::SetIsFirstInto(false);
    // A second store reads the file afresh, so it sees only what the setters have already written
    // to disk.
    engine::PreferenceStore reread(m_dir + "/preferences.json");
    EXPECT_EQ(reread.GetInt("IsPlayerOrganic"), 1);
    // The fallback of 1 would show if the key were missing, so a 0 proves that the value was
    // stored.
    EXPECT_EQ(reread.GetInt("IsFirstInto", 1), 0);
}

}  // namespace
}  // namespace platformtest
