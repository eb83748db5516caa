// The packet HTTP module against the suite's local server: typed packages,
// one request per path in flight, the converter and the responder.
#include "net_fixture.hpp"

#include "net/packet/http_manager.hpp"

namespace {

using common::Json;
using nettest::Answer;
using nettest::Seen;

// Sends typed packages through the static HttpManager and checks which callback each outcome
// reaches. OpenBox gives its fields as JSON, FormConvertor turns them into a form body and hands
// the reply text to the BoxReply that the request carries. The Packet fixture points the manager
// at the local server and records callbacks as strings in outcomes. A test posts, calls
// ExchangeRunner::HandOnAll so that finished exchanges reach their callbacks, and then reads
// outcomes. The manager's state is static, so the fixture resets it before and after a test.
struct BoxReply : Qz::HttpRevPackage {
    int coins = -1;
    bool SerializeFromJson(const Json& json) override {
        if (!json.contains("data") || !json["data"].contains("coins")) return false;
        coins = To_int(To_string(json["data"]["coins"]), -1);
        return coins >= 0;
    }
};

struct OpenBox : Qz::HttpSendPackage {
    int box = 0;
    // RelevantRevPackage returns this same pointer on each call, so posting one OpenBox twice
    // fills the same reply object again.
    std::shared_ptr<BoxReply> reply = std::make_shared<BoxReply>();
    std::string MessageAPI() const override { return "/api/box/open"; }
    Json ToJson() const override { return {{"box", box}}; }
    std::shared_ptr<Qz::HttpRevPackage> RelevantRevPackage() const override { return reply; }
};

// Packages as form text and replies as JSON.
struct FormConvertor : Qz::IHttpDataConvertor {
    // Joins the JSON fields as key=value pairs. The separator stays empty while body is empty, so
    // {"box":3} becomes "box=3" with no leading ampersand.
    std::string ToBody(const Qz::HttpSendPackage& p) override {
        std::string body;
        const Json j = p.ToJson();
        for (auto it = j.begin(); it != j.end(); ++it) body += (body.empty() ? "" : "&") + it.key() + "=" + common::TextForm(it.value());
        return body;
    }
    bool FromBody(const std::string& body, Qz::HttpRevPackage& into) override { return into.SerializeFromJson(body); }
};

// With refuse set, OnNotifyBeforePost returns false and POST gives up. The two notifications
// record the path but drop the text, so a test compares just the outcome and its path.
struct Veto : Qz::IHttpResponser {
    bool refuse = false;
    std::vector<std::string> seen;
    bool OnNotifyBeforePost(const Qz::HttpSendPackage&) override { return !refuse; }
    void OnNotifyResponseSucceed(const std::string& api, const std::string&) override { seen.push_back("ok " + api); }
    void OnNotifyResponseFailed(const std::string& api, const std::string&) override { seen.push_back("failed " + api); }
};

class Packet : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The reset comes before the host and converter are assigned, so whatever it clears cannot
        // wipe them.
        Qz::HttpManager::ResetForTests();
        Qz::HttpManager::HTTP_HOST_IP = "http://127.0.0.1:" + std::to_string(Server().Port());
        Qz::HttpManager::DataConvertor = std::make_shared<FormConvertor>();
    }
    void TearDown() override {
        Qz::HttpManager::ResetForTests();
        NetTest::TearDown();
    }
    // The callbacks capture this fixture and write into outcomes, so they must not run after it is
    // gone; the tests therefore end by draining the runner with HandOnAll. The static cast holds
    // because an OpenBox carries a BoxReply.
    bool Post(std::shared_ptr<OpenBox> box) {
        return Qz::HttpManager::POST(
            box, [this](std::shared_ptr<Qz::HttpRevPackage> r) { outcomes.push_back("ok " + std::to_string(std::static_pointer_cast<BoxReply>(r)->coins)); },
            [this](const std::string& text) { outcomes.push_back("failed " + text); },
            [this](const std::string&) { outcomes.push_back("network"); });
    }
    std::vector<std::string> outcomes;
};

TEST_F(Packet, ARepliedPackageIsConvertedAndASecondOnTheSamePathIsRefusedMeanwhile) {
    Server().Answer("/api/box/open", [](const Seen& s) {
        // Ten coins per box number: box 3 arrives as the text "3" and is answered with 30, which
        // shows that the request field made the round trip.
        return Answer{200, Json{{"code", "0"}, {"data", {{"coins", std::stoi(s.args.at("box")) * 10}}}}.dump()};
    });
    auto box = std::make_shared<OpenBox>();
    box->box = 3;
    EXPECT_TRUE(Post(box));
    EXPECT_FALSE(Post(std::make_shared<OpenBox>()));  // the first is still in flight
    EXPECT_EQ(Qz::HttpManager::HttpSessions().size(), 1u);
    net::ExchangeRunner::HandOnAll();
    // The refused second post reports through the failure callback, and its entry stands ahead of
    // the first post's success.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"failed a request to /api/box/open is already in flight", "ok 30"}));
    EXPECT_TRUE(Qz::HttpManager::HttpSessions().empty());
    EXPECT_TRUE(Post(box));  // the path is free again
    net::ExchangeRunner::HandOnAll();
}

// Covers three ways to fail: a non-zero code, a zero code whose data BoxReply rejects, and a host
// that does not answer. The HandOnAll after each post frees the path; without it the next post
// would be refused as still in flight.
TEST_F(Packet, RefusalsUnfitRepliesAndDeadServersReachTheirCallbacks) {
    Server().Answer("/api/box/open", [](const Seen& s) {
        if (s.args.at("box") == "1") return Answer{200, R"({"code":7,"message":"no box"})"};
        return Answer{200, R"({"code":0,"data":{}})"};  // code 0 but nothing to fill
    });
    auto one = std::make_shared<OpenBox>();
    one->box = 1;
    Post(one);
    net::ExchangeRunner::HandOnAll();
    Post(std::make_shared<OpenBox>());
    net::ExchangeRunner::HandOnAll();
    Qz::HttpManager::HTTP_HOST_IP = "http://127.0.0.1:1";
    Post(std::make_shared<OpenBox>());
    net::ExchangeRunner::HandOnAll();
    ASSERT_EQ(outcomes.size(), 3u);
    // The failure callback gets the whole reply body, not just its message field.
    EXPECT_EQ(outcomes[0], R"(failed {"code":7,"message":"no box"})");
    EXPECT_EQ(outcomes[1], R"(failed {"code":0,"data":{}})");
    EXPECT_EQ(outcomes[2], "network");
}

TEST_F(Packet, TheResponderVetoesAndObservesAndNothingGoesWithoutAConverter) {
    auto responder = std::make_shared<Veto>();
    Qz::HttpManager::HttpResponser = responder;
    Server().Answer("/api/box/open", [](const Seen&) { return Answer{200, R"({"code":"0","data":{"coins":1}})"}; });
    responder->refuse = true;
    EXPECT_FALSE(Post(std::make_shared<OpenBox>()));
    responder->refuse = false;
    EXPECT_TRUE(Post(std::make_shared<OpenBox>()));
    net::ExchangeRunner::HandOnAll();
    // One entry for two posts: the vetoed one is not reported to the responder as a failure.
    EXPECT_EQ(responder->seen, (std::vector<std::string>{"ok /api/box/open"}));
    EXPECT_EQ(outcomes.back(), "ok 1");

    Qz::HttpManager::DataConvertor.reset();
    EXPECT_FALSE(Post(std::make_shared<OpenBox>()));
    EXPECT_FALSE(Qz::HttpManager::POST(nullptr, {}, {}, {}));
    net::ExchangeRunner::HandOnAll();
    // Of the four posts in this test, the vetoed one, the one without a converter and the null
    // package never reach the server.
    EXPECT_EQ(Server().SeenRequests().size(), 1u);
}

TEST(PacketConversions, TextReadsAsEachTypeOrGivesTheFallback) {
    using C = Qz::StringConvertPackege;
    EXPECT_EQ(C::To_int("42"), 42);
    // A partly numeric text is rejected as a whole: "4x" gives the fallback, not 4.
    EXPECT_EQ(C::To_int("4x", -1), -1);
    EXPECT_EQ(C::To_long("9000000000"), 9000000000LL);
    // 300 does not fit in a byte, so the fallback 7 comes back instead of a wrapped value.
    EXPECT_EQ(C::To_byte("300", 7), 7);
    EXPECT_DOUBLE_EQ(C::To_double("0.25"), 0.25);
    EXPECT_FLOAT_EQ(C::To_float("", 1.5f), 1.5f);
    EXPECT_TRUE(C::To_bool("True"));
    EXPECT_FALSE(C::To_bool("maybe", false));
}

}  // namespace
