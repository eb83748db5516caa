#include "platform/desktop_native_library.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/game_components.hpp"
#include "common/json.hpp"
#include "economy/prop_time_progress.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/render/software_canvas.hpp"
#include "engine/services/audio_backend.hpp"
#include "engine/ui/event_system.hpp"
#include "platform/application_scene.hpp"
#include "engine/services/advertising_id.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/ui/button.hpp"
#include "platform/access_sdk_config.hpp"
#include "platform/advert_card.hpp"
#include "platform/desktop_device.hpp"
#include "platform/desktop_push_service.hpp"
#include "platform/push_permission_dialog.hpp"
#include "platform_fixture.hpp"
#include "ui/quit_panel.hpp"
#include "ui/text_getter.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui/ui_manager.hpp"

namespace platformtest {
namespace {

using platform::AdsMode;
using platform::AdvertCard;
using platform::DesktopLibrarySettings;
using platform::DesktopNativeLibrary;
using platform::QzUtils;

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The game's assets, the desktop library in front of a recorder of its
// callback texts, and the callbacks' action codes in the order sent.
class DesktopLibraryTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        common::Paths::SetAssetRoots({VEXEL_GENERATED_ASSETS_DIR, VEXEL_ASSETS_DIR});
        app::RegisterGameComponents();
        ui::TextGetter::Init();
    }
    void TearDown() override {
        engine::SetUrlLauncher({});
        lib.reset();
        PlatformTest::TearDown();
    }
    DesktopNativeLibrary& Make(AdsMode mode, float seconds = 2) {
        DesktopLibrarySettings s;
        s.ads = mode;
        s.advertSeconds = seconds;
        s.advertRevenue = 0.0125;
        s.storeUrl = "https://store.example/app";
        return Make(s);
    }
    DesktopNativeLibrary& Make(const DesktopLibrarySettings& s) {
        lib = std::make_unique<DesktopNativeLibrary>(s, [this](std::string m) { sent.push_back(std::move(m)); });
        return *lib;
    }
    std::string Ask(int code) { return lib->CallStatic("B", QzUtils::kMethodRetstr, {code, std::string()}); }
    void Do(int code, const std::string& param = "") { lib->CallStatic("B", QzUtils::kMethodVoid, {code, param}); }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const auto& m : sent) codes.push_back(QzUtils::ParseCallbackMessage(m)->action);
        return codes;
    }
    void StepSeconds(float s) { Step(static_cast<int>(s * 60 + 0.5f)); }

    std::unique_ptr<DesktopNativeLibrary> lib;
    std::vector<std::string> sent;
};

// In these sequences 100 marks the start, 101 the earned reward, 102 the close and 117 a play that
// failed. The reward decides whether 101 appears; the close comes last in each case.
TEST_F(DesktopLibraryTest, EachAdsModeEndsTheAdvertTheWayItsNetworkWould) {
    struct Case {
        AdsMode mode;
        bool clickEarly;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {AdsMode::watch, false, {100, 101, 102}},
        {AdsMode::skip, false, {100, 102}},
        {AdsMode::ask, true, {100, 102}},
        {AdsMode::ask, false, {100, 101, 102}},  // the player closes after the end
        {AdsMode::none, false, {117, 102}},      // played although nothing was ready
    };
    for (const Case& c : cases) {
        sent.clear();
        Make(c.mode, 2);
        EXPECT_EQ(Ask(QzUtils::ACTION_VOID_LEAST_ONE_HAS_REWARDED), c.mode == AdsMode::none ? "N" : "Y");
        Do(QzUtils::ACTION_VOID_PLAY_HIGHER_REWARDED, "N;unit");
        if (c.clickEarly) {
            StepSeconds(0.5f);
            ASSERT_NE(AdvertCard::Showing(), nullptr);
            AdvertCard::Showing()->CloseButton()->Click();
        }
        // These 150 frames outlast the 2 second advert by half a second. In `watch` and `skip` the
        // advert ends by itself within that time; in `ask` the card stays until its button is
        // clicked.
        StepSeconds(2.5f);
        if (c.mode == AdsMode::ask && !c.clickEarly) {
            ASSERT_NE(AdvertCard::Showing(), nullptr) << "the player closes it";
            EXPECT_TRUE(AdvertCard::Showing()->Earned());
            AdvertCard::Showing()->CloseButton()->Click();
        }
        Step();
        EXPECT_EQ(AdvertCard::Showing(), nullptr);
        EXPECT_EQ(Codes(), c.codes) << platform::AdsModeName(c.mode) << (c.clickEarly ? " early" : "");
    }
}

TEST_F(DesktopLibraryTest, APaidOutVideoCarriesItsRevenueAndInterstitialsPayNothing) {
    Make(AdsMode::watch, 1);
    Do(QzUtils::ACTION_VOID_SET_MOPUB_ADS_UNIT_ID, "reward-unit;inter-unit");
    Do(QzUtils::ACTION_VOID_PLAY_HIGHER_REWARDED, "N;reward-unit");
    StepSeconds(1.5f);
    ASSERT_EQ(sent.size(), 3u);
    // The third text is the close, after start and reward. The impression record travels as its
    // value, and tag 1 names the first network, as against 2 further down.
    const auto close = QzUtils::ParseCallbackMessage(sent[2]);
    EXPECT_EQ(close->tag, 1);
    const common::Json impression = common::Json::parse(close->value);
    EXPECT_EQ(impression["publisher_revenue"], 0.0125);
    EXPECT_EQ(impression["adunit_id"], "reward-unit");
    EXPECT_FALSE(impression["network_name"].get<std::string>().empty());
    EXPECT_FALSE(impression["network_placement_id"].get<std::string>().empty());

    sent.clear();
    Do(QzUtils::ACTION_VOID_PLAY_NOMO_ADS);
    StepSeconds(1.5f);
    EXPECT_EQ(QzUtils::ParseCallbackMessage(sent.back())->tag, 2) << "the second network";

    sent.clear();
    Do(QzUtils::ACTION_VOID_PLAY_MOPUB_INTERSTITIAL);
    StepSeconds(1.5f);
    // 113 and 114 with no 101 between them: an interstitial opens and closes without a reward.
    EXPECT_EQ(Codes(), (std::vector<int>{113, 114}));
}

TEST_F(DesktopLibraryTest, TheCardSwallowsTouchesAndAnEarlyCloseLeavesTheLockShut) {
    // Through the real bridge this time: the card's texts reach QzUtils.
    DesktopLibrarySettings s;
    s.ads = AdsMode::ask;
    s.advertSeconds = 3;
    // No callback is passed, unlike in Make, so `sent` stays empty here. This replaces the
    // recorder that the base SetUp installed, and the base TearDown takes it out again.
    platform::NativeBridge::Install(std::make_shared<DesktopNativeLibrary>(s));
    ASSERT_TRUE(E().LoadScene("BubbleGame"));  // its camera sees the touches
    engine::GameObject* native = E().CreateObject("native");
    native->AddComponent<platform::QzApplication>();
    std::vector<std::string> closes;
    QzUtils::OnGetFreeRewardVideoClose.Subscribe([&](const std::string&, const std::string& key, int) {
        // The lock is read inside the close event, so each entry keeps the state of that moment;
        // reading it after both videos would show only the last one.
        closes.push_back(key + (QzUtils::IsGetFreeUnlocked(key) ? " open" : " shut"));
    });
    const std::string key = QzUtils::RewardVideoLockKey(platform::ADType::healthAd);

    QzUtils::PlayHigherEcpmVideo(key, false, "");
    Step(10);
    ASSERT_NE(AdvertCard::Showing(), nullptr);
    EXPECT_EQ(E().Audio().MasterVolume(), 0.0f) << "the start reached the game";
    E().Input().Queue({engine::PointerEventKind::Down, {540, 1500}});
    Step();
    EXPECT_TRUE(engine::EventSystem::Current().IsPointerOverUI()) << "the card takes every touch";
    E().Input().Queue({engine::PointerEventKind::Up, {540, 1500}});
    Step();
    AdvertCard::Showing()->CloseButton()->Click();
    Step(5);
    // The same key is played again, since an early close must not block a second try. 3.2 seconds
    // pass the 3 second length, so this time the close finds the lock open.
    QzUtils::PlayHigherEcpmVideo(key, false, "");
    StepSeconds(3.2f);
    AdvertCard::Showing()->CloseButton()->Click();
    Step(5);
    EXPECT_EQ(closes, (std::vector<std::string>{key + " shut", key + " open"}));
    EXPECT_EQ(E().Audio().MasterVolume(), 1.0f);
}

// A phone pauses the game while the advert's activity is in front; on the
// desktop the card does the same, so an advert costs no prop time.
TEST_F(DesktopLibraryTest, TheCardPausesPropTimeAndGameTimeUntilItCloses) {
    Make(AdsMode::ask, 2);
    auto* bar = E().CreateObject("bar")->AddComponent<economy::PropTimeProgress>();
    bar->EnterShowTime(60);
    StepSeconds(6);
    const int before = bar->Value();
    EXPECT_NEAR(before, 90, 1);
    const double gameTime = engine::Time::GameTime();

    Do(QzUtils::ACTION_VOID_PLAY_HIGHER_REWARDED, "N;unit");
    ASSERT_NE(AdvertCard::Showing(), nullptr);
    StepSeconds(20);
    EXPECT_EQ(bar->Value(), before) << "prop time stood still behind the card";
    EXPECT_NEAR(engine::Time::GameTime(), gameTime, 1e-6);
    EXPECT_TRUE(AdvertCard::Showing()->Earned()) << "the card's own countdown runs on real time";

    AdvertCard::Showing()->CloseButton()->Click();
    Step();
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    StepSeconds(6);
    EXPECT_NEAR(bar->Value(), 80, 1);
}

TEST_F(DesktopLibraryTest, TheBackKeyClosesTheCardOrTheRequestOnTopAndReachesNothingBelow) {
    DesktopLibrarySettings s;
    s.ads = AdsMode::ask;
    s.advertSeconds = 3;
    platform::NativeBridge::Install(std::make_shared<DesktopNativeLibrary>(s));
    ASSERT_TRUE(E().LoadScene("BubbleGame"));
    E().CreateObject("native")->AddComponent<platform::QzApplication>();
    ui::UIManager* ui = ui::UIManager::Instance();
    ASSERT_TRUE(ui && ui->noticeModul && ui->noticeModul->quitPanel);

    QzUtils::PlayHigherEcpmVideo(QzUtils::RewardVideoLockKey(platform::ADType::healthAd), false, "");
    Step(10);
    ASSERT_NE(AdvertCard::Showing(), nullptr);
    E().Input().QueueKey(engine::Key::Back);
    Step(5);
    EXPECT_EQ(AdvertCard::Showing(), nullptr) << "closed as by its close button";

    int answers = 0;
    bool allowed = true;
    ASSERT_NE(platform::PushPermissionDialog::Open([&](bool a) {
        ++answers;
        allowed = a;
    }),
              nullptr);
    E().Input().QueueKey(engine::Key::Back);
    Step(5);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(allowed) << "the back key is \"Not now\"";
    // The loading screen below would have asked to quit.
    EXPECT_FALSE(ui->noticeModul->quitPanel->Shown());
}

TEST_F(DesktopLibraryTest, DeviceAnswersComeFromTheDesktop) {
    DesktopLibrarySettings s;
    s.packageName = "org.example.bubbles";
    Make(s);
    EXPECT_EQ(Ask(QzUtils::ACTION_RETSTR_GET_PACKAGENAME), "org.example.bubbles");
    EXPECT_EQ(Ask(QzUtils::ACTION_RETSTR_HAS_NOTCH_IN_SCREEN), "N");
    const std::string uuid = Ask(QzUtils::ACTION_RETSTR_GET_UUID);
    EXPECT_EQ(uuid.size(), 36u);
    EXPECT_EQ(uuid, engine::LoadOrCreateAdvertisingId(m_dir)) << "the UUID kept in the data folder";
    EXPECT_NE(Ask(QzUtils::ACTION_RETSTR_GET_DEVICE_INFO).find("video none"), std::string::npos);
    EXPECT_FALSE(Ask(QzUtils::ACTION_RETSTR_GET_TIME_ZONE).empty());
    EXPECT_FALSE(Ask(QzUtils::ACTION_RETSTR_GET_SYSTEM_VERSION).empty());
    const std::string net = Ask(QzUtils::ACTION_RETSTR_CHECK_NETWORK_AVAILABLE);
    EXPECT_TRUE(net == "Y" || net == "N");

    // The advertising id is known a moment after it is asked for.
    EXPECT_EQ(Ask(QzUtils::ACTION_RETSTR_IS_GAID_GOT), "N");
    Do(QzUtils::ACTION_VOID_TRY_GET_GAID);
    // Asking again in the same frame must still give N: the id arrives in a later frame, so a
    // caller has to poll for it.
    EXPECT_EQ(Ask(QzUtils::ACTION_RETSTR_IS_GAID_GOT), "N");
    Step(3);
    EXPECT_EQ(Ask(QzUtils::ACTION_RETSTR_IS_GAID_GOT), "Y");
    EXPECT_EQ(Ask(QzUtils::ACTION_RETSTR_GET_GAID), uuid);

    // The encoding after the dot and the modifier after the at sign are cut off, so pt_BR@euro
    // gives pt_BR. C, POSIX and an empty locale name no language and fall back to en.
    const std::pair<std::string, std::string> locales[] = {
        {"de_DE.UTF-8", "de_DE"}, {"C", "en"}, {"", "en"}, {"pt_BR@euro", "pt_BR"}, {"POSIX", "en"}};
    for (const auto& [locale, lang] : locales) EXPECT_EQ(platform::LanguageFromLocale(locale), lang) << locale;
}

TEST_F(DesktopLibraryTest, AttributionArrivesShortlyAfterStartInBothForms) {
    for (const std::string setting : {"organic", "non-organic:adnet"}) {
        DesktopLibrarySettings s;
        ASSERT_TRUE(platform::ParseAttribution(setting, s.organic, s.mediaSource));
        s.attributionDelay = 1;
        sent.clear();
        Make(s).Start();
        StepSeconds(0.5f);
        EXPECT_TRUE(sent.empty());
        StepSeconds(1);
        ASSERT_EQ(sent.size(), 1u) << setting;
        const auto m = QzUtils::ParseCallbackMessage(sent[0]);
        EXPECT_EQ(m->action, 14);
        EXPECT_EQ(m->tag, 1);
        const common::Json data = common::Json::parse(m->value);
        EXPECT_EQ(data["af_status"], s.organic ? "Organic" : "Non-organic");
        if (!s.organic) {
            EXPECT_EQ(data["media_source"], "adnet");
        }
    }
    bool organic = true;
    std::string source;
    // Refused are an empty setting, an unknown word, a paid install with no source after the
    // colon, and a capital letter, since the match is case sensitive.
    for (const char* bad : {"", "paid", "non-organic:", "Organic"})
        EXPECT_FALSE(platform::ParseAttribution(bad, organic, source)) << bad;
}

TEST_F(DesktopLibraryTest, EventsAndRevenuesAreAppendedToTheAnalyticsFile) {
    Make(AdsMode::watch);
    Do(QzUtils::ACTION_VOID_TRACK_EVENT, "ball_fire");
    Do(QzUtils::ACTION_VOID_TRACK_REVENUE, "2;0.0125");
    Do(QzUtils::ACTION_VOID_TRACK_REVENUE, "2;lots");  // refused
    Do(QzUtils::ACTION_VOID_TRACK_EVENT, "ball_0001");
    const auto lines = ReadLines(m_dir + "/analytics.jsonl");
    // Four calls leave three lines: the revenue whose value is not a number is dropped with one
    // warning, and the event after it is still written.
    ASSERT_EQ(lines.size(), 3u);
    const common::Json first = common::Json::parse(lines[0]);
    EXPECT_EQ(first["event"], "ball_fire");
    EXPECT_EQ(first["time"].get<std::string>().size(), std::string("2026-12-24T13:05:00.123Z").size());
    EXPECT_EQ(common::Json::parse(lines[1])["revenue"], (common::Json{{"type", 2}, {"value", 0.0125}}));
    EXPECT_EQ(common::Json::parse(lines[2])["event"], "ball_0001");
    EXPECT_TRUE(Logged("analytics: event ball_fire"));
    EXPECT_EQ(CountLogged("not TYPE;VALUE", common::LogLevel::Warning), 1);
}

TEST_F(DesktopLibraryTest, MailStoreAndClipboardUseTheDesktop) {
    std::vector<std::string> opened;
    engine::SetUrlLauncher([&](const std::vector<std::string>& argv) {
        // The URL is the last argument of the launch command. Returning true reports success
        // without opening anything.
        opened.push_back(argv.back());
        return true;
    });
    Make(AdsMode::watch);
    Do(QzUtils::ACTION_VOID_SENDMAIL, "help@example.org|Hi there|a&b=c");
    Do(QzUtils::ACTION_VOID_GOTO_MARKET_DETAIL, "");
    Do(QzUtils::ACTION_VOID_GOTO_MARKET_DETAIL, "org.other");
    Do(QzUtils::ACTION_VOID_SET_CLIP_TEXT, "code-1234");
    Do(QzUtils::ACTION_VOID_CALLBACK_VIBRATE, "200");
    // Address, subject and body are split at the bars and percent-encoded one by one, so the & and
    // = inside the body become %26 and %3D and can't be taken for query syntax. An empty package
    // opens the plain store URL; a given one is added as its id.
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:help%40example.org?subject=Hi%20there&body=a%26b%3Dc",
                                                "https://store.example/app", "https://store.example/app?id=org.other"}));
    EXPECT_EQ(lib->Clipboard(), "code-1234");
    EXPECT_TRUE(Logged("vibrate 200 ms"));
}

TEST_F(DesktopLibraryTest, PushAsksOnceKeepsTheAnswerAndStoresTags) {
    auto push = std::make_shared<platform::DesktopPushService>();
    platform::PushService::Install(push);
    int answers = 0;
    bool last = false;
    const auto ask = [&] {
        push->PromptForPushNotificationsWithUserResponse([&](bool ok) {
            ++answers;
            last = ok;
        });
    };
    // No app id: off, said once, nothing kept.
    push->StartInit("", {});
    ask();
    push->SendTags({{"level", "3"}});
    // The prompt and the tags both came while the service was off, yet the line is logged once.
    // The answer count of 1 further down also shows that the callback did not run here.
    EXPECT_EQ(CountLogged("push service is off", common::LogLevel::Info), 1);
    EXPECT_EQ(platform::PushPermissionDialog::Showing(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(push->TagsPath()));

    push->StartInit("7e2bde3c-1c1e-4f5c-9d64-2a3f1c0b9e11", {});
    ask();
    ASSERT_NE(platform::PushPermissionDialog::Showing(), nullptr);
    platform::PushPermissionDialog::Showing()->AllowButton()->Click();
    Step();
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(last);
    EXPECT_EQ(platform::PushPermissionDialog::Showing(), nullptr);
    ask();  // a later start answers from the stored choice
    EXPECT_EQ(platform::PushPermissionDialog::Showing(), nullptr);
    EXPECT_EQ(answers, 2);
    // A new store reads the file itself, which shows that the choice reached the disk; the default
    // of -1 would give away a missing entry.
    EXPECT_EQ(engine::PreferenceStore(m_dir + "/preferences.json").GetInt("PushPermission", -1), 1);

    platform::AccessSdkConfig config;
    config.Onesignal_SendTags(common::Json::parse(R"({"balls":3,"vip":null,"name":"a"})"));
    config.Onesignal_SendTags(common::Json::parse(R"({"balls":4.5})"));
    // The second send merges into the first: balls goes from 3 to 4.5 while name and vip stay.
    // Values are kept as text, and null becomes an empty string.
    EXPECT_EQ(push->StoredTags(), (platform::PushService::Tags{{"balls", "4.5"}, {"name", "a"}, {"vip", ""}}));
    EXPECT_TRUE(Logged("Send Onesignal tags => {\"balls\":\"3\",\"vip\":\"\",\"name\":\"a\"}"));
    // The base TearDown does not take out the push service, so the test has to.
    platform::PushService::Install(nullptr);
}

// The two pictures a player sees from the stand-ins, over the game scene.
// Set VEXEL_SCREENSHOT_DIR to keep them.
TEST_F(DesktopLibraryTest, AdvertCardAndPushDialogRenderAtTheReferenceSize) {
    ASSERT_TRUE(E().LoadScene("BubbleGame"));
    Step(2);
    const char* keep = std::getenv("VEXEL_SCREENSHOT_DIR");
    const auto shoot = [&](const std::string& name) {
        E().RequestRender();
        Step();
        const std::string path = (keep ? std::string(keep) : m_dir) + "/" + name;
        // A failed assertion here leaves only the lambda, not the test, so the steps after the
        // call still run.
        ASSERT_TRUE(E().SaveScreenshot(path));
        EXPECT_EQ(E().LastFrame()->Width(), 1080);
        EXPECT_EQ(E().LastFrame()->Height(), 1920);
    };
    Make(AdsMode::ask, 5);
    Do(QzUtils::ACTION_VOID_PLAY_HIGHER_REWARDED, "N;");
    StepSeconds(2);
    shoot("advert_card.png");
    AdvertCard::Showing()->Close();
    Step();
    auto push = std::make_shared<platform::DesktopPushService>();
    // The data folder is new for this test, so there is no stored answer and the prompt below does
    // open the dialog.
    push->StartInit("7e2bde3c-1c1e-4f5c-9d64-2a3f1c0b9e11", {});
    push->PromptForPushNotificationsWithUserResponse({});
    shoot("push_dialog.png");
}

}  // namespace
}  // namespace platformtest
