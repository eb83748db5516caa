// The general backend's reports against the suite's local server.
#include "net_fixture.hpp"

#include "net/general_stage.hpp"

namespace {

using common::Json;
using nettest::Answer;
using nettest::Seen;

// A single flag drives both IsGAIDGot and GetGAID, so a test can't report an id as known and still
// hand out an empty one. TrackRevenue only records its calls, in order, for the test to read back.
struct FakeDevice : net::NativeServices {
    bool idKnown = false;
    std::vector<std::pair<int, double>> revenue;
    bool IsGAIDGot() override { return idKnown; }
    std::string GetGAID() override { return idKnown ? "gaid-1" : ""; }
    std::string GetAppsFlyerId() override { return "af-1"; }
    std::string GetPackageName() override { return "com.vexel.bubbles"; }
    void TrackRevenue(int type, double worth) override { revenue.emplace_back(type, worth); }
};

class General : public nettest::NetTest {
protected:
    // The base SetUp has to run first: it creates util, which the stage is added beside, and it
    // installs the plain NativeServices that the fake then replaces.
    void SetUp() override {
        NetTest::SetUp();
        device = std::make_shared<FakeDevice>();
        net::QzUtil::SetNativeServices(device);
        net::GeneralStage::ResetForTests();
        net::GeneralStage::SetDomain("http://127.0.0.1:" + std::to_string(Server().Port()));
        stage = util->gameObject()->AddComponent<net::GeneralStage>();
        for (const char* path : {"/api/login", "/api/ab_test_tag"})
            Server().Answer(path, [](const Seen&) { return Answer{200, R"({"code":0})"}; });
    }
    void TearDown() override {
        // The domain is static and would otherwise carry the test server's address into whichever
        // test runs next.
        net::GeneralStage::SetDomain("");
        NetTest::TearDown();
    }
    std::vector<Seen> SeenOn(const std::string& path) {
        std::vector<Seen> out;
        for (const auto& s : Server().SeenRequests())
            if (s.path == path) out.push_back(s);
        return out;
    }
    std::shared_ptr<FakeDevice> device;
    net::GeneralStage* stage = nullptr;
};

TEST_F(General, TheLoginWaitsUpToTenSecondsForTheAdvertisingId) {
    device->idKnown = true;
    stage->StartLogin();
    // No frame is stepped before this, so with the id already known the login must go out without
    // any waiting.
    net::ExchangeRunner::HandOnAll();
    auto logins = SeenOn("/api/login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].args.at("idfa"), "gaid-1");
    EXPECT_EQ(logins[0].args.at("af_id"), "af-1");
    EXPECT_EQ(logins[0].args.at("version"), "3");
    EXPECT_FALSE(logins[0].HasHeader("Authorization"));

    // Reset also drops the answer set for /api/login, so the second login gets a 404. That does no
    // harm here, since only the request itself is examined.
    Server().Reset();
    device->idKnown = false;
    stage->StartLogin();
    // At 60 steps to the second this is 540 frames, or nine seconds, and nothing may be sent yet.
    // The 63 steps below bring the total to 603, just past the 600 of the ten-second limit, and
    // the login then goes out with an empty idfa.
    Step(9 * 60);
    EXPECT_TRUE(SeenOn("/api/login").empty());
    Step(61 + 2);
    ASSERT_EQ(SeenOn("/api/login").size(), 1u);
    EXPECT_EQ(SeenOn("/api/login")[0].args.at("idfa"), "");
    EXPECT_EQ(net::GeneralStage::Idfa(), "");
}

TEST_F(General, AbTagsSendOnlyTheKeysGiven) {
    net::GeneralStage::UploadABTestTags({{"test_no", "001"}, {"test_name", "healthy"}, {"test_group", "A"}});
    net::ExchangeRunner::HandOnAll();
    auto tags = SeenOn("/api/ab_test_tag");
    ASSERT_EQ(tags.size(), 1u);
    // A key the caller left out must be absent from the request, not sent with an empty value.
    EXPECT_EQ(tags[0].args.count("test_group_name"), 0u);
    EXPECT_EQ(tags[0].args.at("test_group"), "A");
    // The caller's map has no bundle_id; the value matches the device's package name.
    EXPECT_EQ(tags[0].args.at("bundle_id"), "com.vexel.bubbles");
}

TEST_F(General, TheBackendsWorthIsTrackedNeverTheRevenueSent) {
    struct Case {
        std::string reply;
        bool tracked;
    };
    const Case cases[] = {
        {R"({"code":0,"data":{"worth":"0.0125"}})", true},
        {R"({"code":0,"data":{"worth":0.5}})", true},
        {R"({"code":0,"data":null})", false},
        {R"({"code":0,"data":{"worth":"lots"}})", false},
        {R"({"code":0,"data":{"worth":-1e308}})", false},
        {R"({"code":0,"data":{"worth":"nan"}})", false},
        {R"({"code":0,"data":{"worth":"1e400"}})", false},
        {"not json", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        device->revenue.clear();
        Server().Answer("/api/ad_worth", [body = c.reply](const Seen&) { return Answer{200, body}; });
        net::GeneralStage::AdWorth("nomo_network", "nomo", 2, 0);
        net::ExchangeRunner::HandOnAll();
        ASSERT_EQ(device->revenue.size(), c.tracked ? 1u : 0u);
        if (c.tracked) {
            EXPECT_EQ(device->revenue[0].first, 2);
            EXPECT_NE(device->revenue[0].second, 0);
        }
    }
    auto sent = SeenOn("/api/ad_worth");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].args.at("network_id"), "nomo_network");
    EXPECT_EQ(sent[0].args.at("ad_source"), "nomo");
    EXPECT_EQ(sent[0].args.at("revenue"), "0");
    EXPECT_EQ(sent[0].args.at("type"), "2");
}

}  // namespace
