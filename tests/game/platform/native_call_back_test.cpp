/*
 * Feeds callback texts in the native library's format to QzUtils and checks what NativeCallBack
 * makes of them. Advert texts end as a result event on `util`, an open or shut reward lock and
 * requests to a local test server, whose reply decides the revenue passed back to the native
 * library. Attribution texts end as an organic, paid or error event. The last test goes one step
 * further and reconciles that event with the value the login reply brings. A recording library
 * stands on the native side, so outgoing calls can be read back from its list.
 */
#include "platform/native_call_back.hpp"

#include "game/net/net_fixture.hpp"
#include "net/general_stage.hpp"
#include "net/inner_message_center.hpp"
#include "platform/appsflyer_center.hpp"
#include "platform/application_scene.hpp"
#include "platform/desktop_native_library.hpp"
#include "platform/qz_utils.hpp"
#include "platform_fixture.hpp"

namespace platformtest {
namespace {

using platform::ADType;
using platform::AppsFlyerResult;
using platform::NativeCallBack;
using platform::QzUtils;

// The request channel on the library's object (with a test backend behind
// it and the general backend on the same server), a native library that
// records every call, and NativeCallBack in the scene.
class NativeCallBackTest : public nettest::NetTest {
protected:
    void SetUp() override {
        nettest::NetTest::SetUp();
        // QzUtils keeps static state, such as its events and reward locks, so it is reset both
        // before and after a test to keep the tests apart.
        QzUtils::Reset();
        library = std::make_shared<RecordingLibrary>();
        platform::NativeBridge::Install(library);
        net::GeneralStage::ResetForTests();
        net::GeneralStage::SetDomain("http://127.0.0.1:" + std::to_string(Server().Port()));
        Server().Answer("/api/ad_worth", [](const nettest::Seen&) {
            return nettest::Answer{200, R"({"code":0,"data":{"worth":0.0125}})"};
        });
        Server().Answer("/api/ad/watch_ad", [](const nettest::Seen&) { return nettest::Answer{200, nettest::Envelope(0, {})}; });
        util->OnPlayRewardVideoResult().Subscribe([this](ADType t, bool ok) { results.emplace_back(t, ok); });
        callback = engine::Engine::Current().CreateObject("NativeCallBack")->AddComponent<NativeCallBack>();
        ASSERT_EQ(callback->util, util);
    }
    void TearDown() override {
        platform::NativeBridge::Install(nullptr);
        QzUtils::Reset();
        net::GeneralStage::ResetForTests();
        nettest::NetTest::TearDown();
    }
    // The library's callback texts, as the bridge delivers them.
    void Deliver(const std::vector<std::string>& messages) {
        // Native_Callback takes the raw text directly, without a native library calling it.
        // Settling afterwards gives the requests that the callbacks start time to be answered.
        for (const auto& m : messages) QzUtils::Native_Callback(m);
        Settle(5);
    }
    std::vector<std::string> TrackedRevenues() const {
        std::vector<std::string> out;
        for (const auto& c : library->calls)
            if (std::get<int>(c.args[0]) == QzUtils::ACTION_VOID_TRACK_REVENUE) out.push_back(std::get<std::string>(c.args[1]));
        return out;
    }
    std::vector<nettest::Seen> Seen(const std::string& path) {
        std::vector<nettest::Seen> out;
        for (const auto& s : Server().SeenRequests())
            if (s.path == path) out.push_back(s);
        return out;
    }

    std::shared_ptr<RecordingLibrary> library;
    NativeCallBack* callback = nullptr;
    std::vector<std::pair<ADType, bool>> results;
};

// The revenue of 0.002 differs from the 0.0125 the server answers, so a test can tell which of the
// two was used.
const std::string kImpression =
    R"({"network_placement_id":"place-7","network_name":"desktop","publisher_revenue":0.002})";

TEST_F(NativeCallBackTest, EachAdvertOutcomeReachesTheGameManagerWithItsResult) {
    struct Case {
        const char* name;
        std::vector<int> codes;
        bool result;
    };
    const Case cases[] = {
        {"watched", {100, 101, 102}, true},
        {"closed early", {100, 102}, false},
        {"play failed", {117, 102}, false},
    };
    for (const Case& c : cases) {
        results.clear();
        ASSERT_TRUE([&] {
            library->answers[QzUtils::ACTION_VOID_LEAST_ONE_HAS_REWARDED] = "Y";
            return util->PlayRewardVideoAds(ADType::turntable, false);
        }()) << c.name;
        std::vector<std::string> messages;
        // The texts carry the same impression record even for the early close and the failed play,
        // so the single worth report counted at the end shows that the reward decides, not the
        // record.
        for (int code : c.codes) messages.push_back(Callback(1, kImpression, code));
        Deliver(messages);
        EXPECT_EQ(results, (std::vector<std::pair<ADType, bool>>{{ADType::turntable, c.result}})) << c.name;
        // The key ending in 3 belongs to turntable. The first case opens this lock and the second
        // expects it shut, so starting a new video has to shut it again.
        EXPECT_EQ(QzUtils::IsGetFreeUnlocked("playRewardVideo_3"), c.result) << c.name;
    }
    // Not ready: the caller hears no, and no result ever comes.
    results.clear();
    library->answers[QzUtils::ACTION_VOID_LEAST_ONE_HAS_REWARDED] = "N";
    EXPECT_FALSE(util->PlayRewardVideoAds(ADType::healthAd, false));
    Settle(2);
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(QzUtils::IsGetFreeUnlocked("playRewardVideo_2"));
    EXPECT_NE(Log().find("激励广告都未加载好"), std::string::npos);
    // Only the watched video was worth reporting.
    EXPECT_EQ(Seen("/api/ad_worth").size(), 1u);
}

TEST_F(NativeCallBackTest, TheRevenueTrackedIsTheBackendsWorthNeverTheOneSent) {
    QzUtils::PlayGetFreeRewardVideo("playRewardVideo_2");
    Deliver({Callback(1, kImpression, 100), Callback(1, kImpression, 101), Callback(1, kImpression, 102)});
    const auto worth = Seen("/api/ad_worth");
    ASSERT_EQ(worth.size(), 1u);
    // The request repeats the fields of the record: 0.002 as revenue, network_placement_id as
    // network_id and network_name as ad_source. The type 2 comes from the end of the lock key.
    EXPECT_EQ(worth[0].args.at("revenue"), "0.002");
    EXPECT_EQ(worth[0].args.at("network_id"), "place-7");
    EXPECT_EQ(worth[0].args.at("ad_source"), "desktop");
    EXPECT_EQ(worth[0].args.at("type"), "2");
    EXPECT_EQ(TrackedRevenues(), (std::vector<std::string>{"2;0.0125"}));
    const auto watched = Seen("/api/ad/watch_ad");
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].args.at("network_id"), "place-7");
    EXPECT_EQ(watched[0].args.at("ad_source"), "desktop");
    EXPECT_EQ(watched[0].args.at("type"), "2");
}

TEST_F(NativeCallBackTest, ImpressionRecordsThatSayTooLittleReportNoWorthButTheVideoStillCounts) {
    struct Case {
        int tag;
        std::string value;
        std::size_t worthReports;
    };
    const Case cases[] = {
        {1, R"({"network_placement_id":"p","publisher_revenue":0.01})", 0},  // no network name
        {1, "", 0},
        {1, "not json", 0},
        {1, R"({"network_placement_id":"p","network_name":"n","publisher_revenue":"lots"})", 0},
        {2, "", 1},  // the second network reports with its fixed names
    };
    for (const Case& c : cases) {
        // Forgets the requests seen in earlier cases, so the count below is for this case alone.
        // The answer is then set again, now with no worth in it.
        Server().Reset();
        Server().Answer("/api/ad_worth", [](const nettest::Seen&) { return nettest::Answer{200, "{}"}; });
        results.clear();
        QzUtils::PlayGetFreeRewardVideo("playRewardVideo_2");
        Deliver({Callback(c.tag, c.value, 101), Callback(c.tag, c.value, 102)});
        EXPECT_EQ(results, (std::vector<std::pair<ADType, bool>>{{ADType::healthAd, true}})) << c.value;
        const auto worth = Seen("/api/ad_worth");
        ASSERT_EQ(worth.size(), c.worthReports) << c.value;
        // Tag 2 needs no record: the network name is fixed and the revenue goes out as 0.
        if (c.worthReports) {
            EXPECT_EQ(worth[0].args.at("network_id"), "nomo_network");
            EXPECT_EQ(worth[0].args.at("revenue"), "0");
        }
    }
    // The library's call list is not cleared between the cases, so this check covers all five.
    EXPECT_TRUE(TrackedRevenues().empty()) << "a reply without a worth tracks nothing";
    // The type is the number behind the underscore. A key without one, or with something else
    // there, gives none, while 3 gives turntable.
    EXPECT_EQ(NativeCallBack::AdsTypeFromLockKey("playRewardVideo"), ADType::none);
    EXPECT_EQ(NativeCallBack::AdsTypeFromLockKey("playRewardVideo_x"), ADType::none);
    EXPECT_EQ(NativeCallBack::AdsTypeFromLockKey("playRewardVideo_3"), ADType::turntable);
}

TEST_F(NativeCallBackTest, AttributionDataBecomesOrganicOrPaid) {
    std::vector<std::pair<AppsFlyerResult, std::string>> got;
    util->OnAppsFlyerConversitionResult().Subscribe(
        [&](AppsFlyerResult r, const std::string& s) { got.emplace_back(r, s); });
    struct Case {
        int tag;
        std::string value;
        bool raised;
        AppsFlyerResult result;
        std::string source;
    };
    // Apple Search Ads counts as organic even under the Non-organic status, though its source name
    // is still passed on. A record without af_status and broken JSON raise nothing, while tag 0
    // raises an error and leaves its text out of the source.
    const Case cases[] = {
        {1, R"({"af_status":"Organic"})", true, AppsFlyerResult::organic, ""},
        {1, R"({"af_status":"Non-organic","media_source":"adnet"})", true, AppsFlyerResult::noOrganic, "adnet"},
        {1, R"({"af_status":"Non-organic","media_source":"Apple Search Ads"})", true, AppsFlyerResult::organic,
         "Apple Search Ads"},
        {1, R"({"media_source":"adnet"})", false, {}, ""},
        {1, "[1,2", false, {}, ""},
        {0, "timeout", true, AppsFlyerResult::error, ""},
    };
    for (const Case& c : cases) {
        got.clear();
        QzUtils::Native_Callback(Callback(c.tag, c.value, 14));
        ASSERT_EQ(got.size(), c.raised ? 1u : 0u) << c.value;
        // The result and source of a case that raises nothing are only fillers, and got[0] would
        // read from an empty list.
        if (!c.raised) continue;
        EXPECT_EQ(got[0].first, c.result) << c.value;
        EXPECT_EQ(got[0].second, c.source) << c.value;
    }
}

TEST_F(NativeCallBackTest, ThePaidInstallTheBackendCallsOrganicIsReportedAfterLogin) {
    struct Case {
        std::string server;
        AppsFlyerResult library;
        std::string uploaded;  // "" for no upload
        AppsFlyerResult after;
    };
    // The outcome follows the server: only 0 ends as noOrganic, while -1, 1 and the unreadable x
    // end as organic. An upload goes out for -1 with whatever the library said, and for 1 when the
    // library disagrees; organic is sent as 1 and paid as 0.
    const Case cases[] = {
        {"-1", AppsFlyerResult::noOrganic, "0", AppsFlyerResult::organic},
        {"-1", AppsFlyerResult::organic, "1", AppsFlyerResult::organic},
        {"0", AppsFlyerResult::organic, "", AppsFlyerResult::noOrganic},
        {"1", AppsFlyerResult::noOrganic, "0", AppsFlyerResult::organic},
        {"1", AppsFlyerResult::organic, "", AppsFlyerResult::organic},
        {"x", AppsFlyerResult::noOrganic, "", AppsFlyerResult::organic},
    };
    for (const Case& c : cases) {
        Server().Reset();
        // The 0 in this reply must not change the outcome: the cases that upload are still
        // expected to end as organic.
        Server().Answer("/api/support/set_user_organic", [](const nettest::Seen&) {
            return nettest::Answer{200, nettest::Envelope(0, {{"is_organic", 0}})};
        });
        net::InnerMessageCenter center(util);
        auto* af = engine::Engine::Current().CreateObject("af")->AddComponent<platform::AppsflyerCenter>();
        af->Init(util);
        af->SetMessageCenter(&center);
        // Either may come first: the library's answer here arrives before the login reply.
        util->OnAppsFlyerResultEvent(1, c.library == AppsFlyerResult::organic, "adnet");
        // One of the two answers is not enough; the server's value has to come in as well.
        EXPECT_FALSE(af->Reconciled());
        af->CheckServerAppsflyerResult(c.server);
        Settle(5);
        const auto uploads = Seen("/api/support/set_user_organic");
        ASSERT_EQ(uploads.size(), c.uploaded.empty() ? 0u : 1u) << c.server;
        if (!c.uploaded.empty()) {
            EXPECT_EQ(uploads[0].args.at("is_organic"), c.uploaded);
            EXPECT_EQ(uploads[0].args.at("media_source"), "adnet");
        }
        EXPECT_EQ(af->appsflyerResult, c.after) << c.server << " " << static_cast<int>(c.library);
        // The component was given a pointer to `center`, which dies at the end of this round, and
        // it is tied to `util`, which lives on. The destruction is only queued, so a step has to
        // carry it out before the next round.
        engine::Engine::Current().QueueDestroy(af->gameObject());
        Step();
    }
}

}  // namespace
}  // namespace platformtest
