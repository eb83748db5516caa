// The request channel against a local HTTP server: signing, headers, the two
// reply forms, resends in game time and what is never sent or retried.
#include "net_fixture.hpp"

#include "common/sha1.hpp"
#include "engine/preferences.hpp"
#include "engine/services/main_thread_queue.hpp"
#include "engine/services/thread_pool.hpp"
#include "net/exchange_runner.hpp"

namespace {

using common::Json;
using nettest::Answer;
using nettest::Envelope;
using nettest::Seen;
using net::QzRequestMsg;
using net::RequestUrl;

std::string Sha1Lower(const std::string& text) { return common::Sha1Hex(text, common::HexCase::Lower); }

class Channel : public nettest::NetTest {
protected:
    // Sends one request and returns its record, which the exchange shares, so a test can look at
    // it after the reply. The channel adds the signature to the arguments it is handed; lastArgs
    // keeps them as they were after that.
    std::shared_ptr<QzRequestMsg> Send(RequestUrl kind, common::RequestArgs args, int resendCount = 0,
                                       net::RequestHandler callback = {}) {
        auto msg = std::make_shared<QzRequestMsg>(kind);
        msg->resendCount = resendCount;
        util->SendRequestMessage(msg, args, std::move(callback));
        lastArgs = args;
        return msg;
    }
    void AnswerAll(const std::string& path, std::string body, int status = 200) {
        // The body is captured by value because the server calls this handler long after AnswerAll
        // has returned.
        Server().Answer(path, [body, status](const Seen&) { return Answer{status, body}; });
    }
    common::RequestArgs lastArgs;
};

TEST_F(Channel, SignsOverAuthorizationJoinedArgumentsAndKey) {
    engine::Preferences::SetString("Vexel_AUTHORIZATION", "tok-1");
    struct Case {
        RequestUrl kind;
        common::RequestArgs args;
        std::string signingText;  // what the signature must be the SHA-1 of
    };
    // The signing text is the authorization, then the arguments sorted by name and joined with &,
    // then the key, with no separator between the three parts. The first case lists its arguments
    // out of order to show the sorting. The guest login leaves out the authorization too.
    const Case cases[] = {
        // The version check travels without the authorization.
        {RequestUrl::checkVersion, {{"version", "3"}, {"bundle_id", "b"}, {"udid", "u"}, {"timestamp", "9"}},
         "bundle_id=b&timestamp=9&udid=u&version=3" + nettest::kKey},
        {RequestUrl::guestLogin, {{"udid", "u"}}, "udid=u" + nettest::kKey},
        {RequestUrl::getConfig, {{"version", "3"}}, "tok-1version=3" + nettest::kKey},
        // No arguments: the authorization and the key alone.
        {RequestUrl::watchVideoAddHealth, {}, "tok-1" + nettest::kKey},
        // Values are signed as they are, unescaped.
        {RequestUrl::saveIDFA, {{"idfa", "a b&c=d"}, {"appsflyer_id", "é"}}, "tok-1appsflyer_id=é&idfa=a b&c=d" + nettest::kKey},
    };
    for (const auto& c : cases) {
        Send(c.kind, c.args);
        EXPECT_EQ(lastArgs.at("signature"), Sha1Lower(c.signingText)) << static_cast<int>(c.kind);
        net::ExchangeRunner::HandOnAll();  // one at a time, so the server sees them in order
    }
    // The backend sees the same values it was signed over.
    auto seen = Server().SeenRequests();
    ASSERT_EQ(seen.size(), 5u);
    // The escaping done for the wire is undone before the backend reads the value, so the space, &
    // and = come back as they were signed.
    EXPECT_EQ(seen[4].args.at("idfa"), "a b&c=d");
    EXPECT_EQ(seen[4].args.at("appsflyer_id"), "é");
}

TEST_F(Channel, APresetSignatureIsKeptAndAGetWithoutArgumentsCarriesOnlyIt) {
    Send(RequestUrl::Report_login, {{"udid", "u"}, {"signature", "mine"}});
    // A signature the caller supplies is neither recomputed nor replaced.
    EXPECT_EQ(lastArgs.at("signature"), "mine");
    net::ExchangeRunner::HandOnAll();
    Send(RequestUrl::checkVersion, {});
    net::ExchangeRunner::HandOnAll();
    auto seen = Server().SeenRequests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].args.at("signature"), "mine");
    EXPECT_EQ(seen[1].method, "GET");
    // The version check leaves out the authorization and there are no arguments, so the signing
    // text is the key alone.
    EXPECT_EQ(seen[1].args, (std::map<std::string, std::string>{{"signature", Sha1Lower(nettest::kKey)}}));
}

TEST_F(Channel, AuthorizationHeaderFollowsTheKind) {
    engine::Preferences::SetString("Vexel_AUTHORIZATION", "tok-2");
    // The headers as they leave the game (an empty header value does not
    // survive every server's parsing, so look before the wire).
    std::vector<engine::HttpFields> sent;
    // The transport is shared by the whole process and this one writes to a local vector, so it is
    // taken out again below, before the vector goes away.
    engine::HttpClient::SetTransport([&](const engine::HttpRequest& r) {
        sent.push_back(r.headers);
        engine::HttpResponse response;
        response.ok = true;
        response.status = 200;
        response.body = Envelope(0, Json::object());
        return response;
    });
    // The three kinds cover the three cases: no header at all, a header without a value, and the
    // stored token.
    for (auto kind : {RequestUrl::checkVersion, RequestUrl::guestLogin, RequestUrl::oldLogin}) {
        Send(kind, {});
        net::ExchangeRunner::HandOnAll();
    }
    engine::HttpClient::SetTransport({});
    using H = engine::HttpFields;
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], H{});
    EXPECT_EQ(sent[1], (H{{"Authorization", ""}}));
    EXPECT_EQ(sent[2], (H{{"Authorization", "tok-2"}}));
}

TEST_F(Channel, GetRepliesFillTheCallersRecordAndRefusalsAlsoCallTheCallback) {
    AnswerAll("/api/upgrade/check", Envelope(0, {{"upgrade", 0}}));
    int callbacks = 0;
    // The version check is a GET, whose reply is written into the record the caller holds; that is
    // why code, data, tag and time can be read from ok afterwards.
    auto ok = Send(RequestUrl::checkVersion, {}, 0, [&](const QzRequestMsg&) { ++callbacks; });
    net::ExchangeRunner::HandOnAll();
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(ok->code, 0);
    EXPECT_EQ(ok->data, Json({{"upgrade", 0}}));
    EXPECT_EQ(ok->tag["opportunity_ad_healthy"], 3);
    EXPECT_EQ(ok->time, "1800000000");
    EXPECT_EQ(callbacks, 0);  // not on success

    AnswerAll("/api/upgrade/check", Envelope(1001, nullptr, "bad signature"));
    std::vector<std::string> order;
    util->OnReceiveFailureTask().Subscribe([&](const QzRequestMsg&) { order.push_back("handler"); });
    // Five resends are allowed, but a refusal is a delivered answer and uses none of them: the
    // handler runs once, then the callback.
    auto refused = Send(RequestUrl::checkVersion, {}, 5, [&](const QzRequestMsg& m) {
        order.push_back("callback " + std::to_string(m.code));
    });
    net::ExchangeRunner::HandOnAll();
    EXPECT_EQ(refused->code, 1001);
    EXPECT_EQ(refused->message, "bad signature");
    EXPECT_EQ(order, (std::vector<std::string>{"handler", "callback 1001"}));
}

TEST_F(Channel, PostHandlersGetANewRecordOfTheSameKind) {
    AnswerAll("/api/config/get", Envelope(0, {{"cash", Json::array()}}));
    // getConfig and the guest login are POSTs. Their handlers get a fresh record with the same
    // kind, so the 20 resends asked for here read as 0 there.
    auto mine = Send(RequestUrl::getConfig, {}, 20);
    AnswerAll("/api/user/guest", Envelope(1001, nullptr, "refused"));
    Send(RequestUrl::guestLogin, {}, 20);
    net::ExchangeRunner::HandOnAll();
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0].requestUrl, RequestUrl::getConfig);
    EXPECT_EQ(successes[0].resendCount, 0);
    EXPECT_EQ(successes[0].data["cash"], Json::array());
    EXPECT_EQ(mine->data, Json());  // the caller's record is untouched
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].code, 1001);
    EXPECT_EQ(failures[0].message, "refused");
    EXPECT_EQ(failures[0].tag["opportunity_ad_healthy"], 3);
    EXPECT_EQ(Server().SeenRequests().size(), 2u);  // refusals are never retried
}

TEST_F(Channel, UndeliveredRequestsAreResentThreeSecondsApartWithTheirFirstArgumentsThenFail) {
    struct Case {
        RequestUrl kind;
        const char* path;
        Answer answer;
    };
    // Four ways for a reply not to count as delivered: an error status even with a valid envelope,
    // an empty body, a body that is no envelope, and an envelope without all its keys.
    const Case cases[] = {
        {RequestUrl::checkVersion, "/api/upgrade/check", {500, Envelope(0, Json::object())}},
        {RequestUrl::getConfig, "/api/config/get", {200, ""}},             // empty body
        {RequestUrl::oldLogin, "/api/user/auto_login", {200, "<html>"}},   // not an envelope
        {RequestUrl::guestLogin, "/api/user/guest", {200, R"({"code":0})"}},  // lacks keys
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Every round counts its own requests, frames and outcomes, so whatever the last one left
        // is dropped first.
        Server().Reset();
        m_trace.clear();
        successes.clear();
        failures.clear();
        Server().Answer(c.path, [a = c.answer](const Seen&) { return a; });
        Send(c.kind, {{"timestamp", "123"}}, 2);
        Settle();
        auto seen = Server().SeenRequests();
        // One send plus two resends.
        ASSERT_EQ(seen.size(), 3u);
        // The timestamp and the signature are not renewed for a resend; the backend sees the same
        // arguments three times.
        for (const auto& s : seen) EXPECT_EQ(s.args, seen[0].args);
        auto frames = SentFrames(static_cast<int>(c.kind));
        ASSERT_EQ(frames.size(), 3u);
        // Handed on the frame after sending, then 3 s of game time.
        EXPECT_NEAR(frames[1] - frames[0], 181, 2);
        EXPECT_NEAR(frames[2] - frames[1], 181, 2);
        EXPECT_TRUE(successes.empty());
        ASSERT_EQ(failures.size(), 1u);
        // When the resends are used up, code -1 and a fixed message stand for all four causes;
        // what the server sent is not passed on.
        EXPECT_EQ(failures[0].code, -1);
        EXPECT_EQ(failures[0].message, "Connection problem. Please try again.");
    }
}

TEST_F(Channel, ABackendThatIsDownFailsAfterTheResends) {
    // Nothing is expected to listen on port 1, so the connection fails at once without any HTTP
    // reply.
    net::QzUtil::Configure("http://127.0.0.1:1", nettest::kKey);
    Send(RequestUrl::checkVersion, {}, 1);
    Send(RequestUrl::guestLogin, {}, 0);
    Settle();
    ASSERT_EQ(failures.size(), 2u);
    // The guest login was sent second but has no resends, so it fails first; the version check
    // fails after its one resend.
    EXPECT_EQ(failures[0].requestUrl, RequestUrl::guestLogin);
    EXPECT_EQ(failures[1].requestUrl, RequestUrl::checkVersion);
    EXPECT_EQ(SentFrames(1).size(), 2u);
    for (const auto& f : failures) EXPECT_EQ(f.code, -1);
}

TEST_F(Channel, UnlistedKindsAndTheCashoutPageSendNothing) {
    // These kinds are dropped before an exchange begins: no request, no trace entry, and not even
    // a failure, although three resends were asked for.
    for (int kind : {0, 6, 9, 10, 11, 12, 99, 102}) Send(static_cast<RequestUrl>(kind), {{"a", "1"}}, 3);
    Settle(1);
    EXPECT_TRUE(Server().SeenRequests().empty());
    EXPECT_TRUE(successes.empty());
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(m_trace.empty());
    // The cashout page is opened by its address, not sent as a request, so the channel only
    // supplies the full URL.
    EXPECT_EQ(util->GetAPI(RequestUrl::webCashout),
              "http://127.0.0.1:" + std::to_string(Server().Port()) + "/api/withdraw/verify");
    EXPECT_EQ(util->GetAPI(RequestUrl::getConfig), "");
}

TEST_F(Channel, LogsNeverCarryTheAuthorization) {
    // One token travels out in the header and another comes back in the reply, so both directions
    // have to be hidden in the log.
    engine::Preferences::SetString("Vexel_AUTHORIZATION", "secret-token-1");
    AnswerAll("/api/user/auto_login", Envelope(0, {{"user_id", "5"}, {"authorization", "secret-token-2"}}));
    Send(RequestUrl::oldLogin, {{"udid", "u"}});
    net::ExchangeRunner::HandOnAll();
    ASSERT_EQ(successes.size(), 1u);
    // Only the log is masked: the handler still gets the real token.
    EXPECT_EQ(successes[0].data["authorization"], "secret-token-2");
    const std::string log = Log();
    EXPECT_NE(log.find("auto_login"), std::string::npos);
    EXPECT_NE(log.find("(hidden)"), std::string::npos);
    // Both tokens start with the same text, so a single search covers them.
    EXPECT_EQ(log.find("secret-token"), std::string::npos);
    EXPECT_EQ(log.find(nettest::kKey), std::string::npos);
}

TEST_F(Channel, TraceNamesEachExchangeAndItsOutcome) {
    AnswerAll("/api/config/get", Envelope(0, Json::object()));
    Send(RequestUrl::getConfig, {});
    // The request is traced in the frame it is sent and the reply one frame later, which takes two
    // steps.
    Step(2);
    ASSERT_EQ(m_trace.size(), 2u);
    EXPECT_EQ(m_trace[0]["request"], Json({{"kind", 7}, {"path", "/api/config/get"}}));
    EXPECT_EQ(m_trace[1]["reply"], Json({{"kind", 7}, {"code", 0}}));
    EXPECT_EQ(m_trace[1]["frame"].get<int>(), m_trace[0]["frame"].get<int>() + 1);
}

TEST_F(Channel, OutsideLockstepOutcomesArriveThroughTheMainThreadQueue) {
    net::ExchangeRunner::SetLockstep(false);
    AnswerAll("/api/config/get", Envelope(0, Json::object()));
    Send(RequestUrl::getConfig, {});
    // The reply now comes from a worker thread in real time, so frames are stepped with short
    // pauses between them. The loop gives up after 600 steps, about 3 s of waiting.
    for (int i = 0; i < 600 && successes.empty(); ++i) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(successes.size(), 1u);
    EXPECT_EQ(net::ExchangeRunner::InFlight(), 0u);
}

TEST(MainThreadQueue, PostTaskWithoutTheComponentLogsAndDrops) {
    std::string log;
    // The sink writes into a local string and has to be removed before the test ends.
    const int sink = common::Log::AddSink([&](common::LogLevel, std::string_view text) { log += std::string(text); });
    bool ran = false;
    net::MainThread::PostTask(1, [&](std::any) { ran = true; });
    // Runs whatever is queued, so a task that was queued instead of dropped would set ran and be
    // caught.
    engine::MainThreadQueue::Default().RunAll();
    common::Log::RemoveSink(sink);
    EXPECT_FALSE(ran);
    EXPECT_NE(log.find("PostTask failed because instance_ is null"), std::string::npos);
}

TEST(MainThreadQueue, AnOutcomeNoMainThreadTakesIsNoLongerInFlight) {
    // Outside lockstep with no main-thread component (a run that has ended):
    // the dropped outcome must not count as in flight for whatever runs next.
    ASSERT_EQ(net::MainThread::Instance(), nullptr);
    net::ExchangeRunner::SetLockstep(false);
    // Compared with the count before the request, not with zero, so only this exchange matters.
    const std::size_t before = net::ExchangeRunner::InFlight();
    engine::HttpRequest request;
    request.url = "http://127.0.0.1:1/api/config/get";  // refused at once
    request.connectTimeoutSeconds = 2;
    net::ExchangeRunner::Send(request, 7, "/api/config/get", [](const engine::HttpResponse&) {});
    // The worker has to finish first; reading the count earlier could still find the exchange
    // under way.
    engine::ThreadPool::Default().WaitIdle();
    EXPECT_EQ(net::ExchangeRunner::InFlight(), before);
}

TEST(ChannelClock, TimeStampIncludesTheDevicesOffsetFromUtc) {
    // 8 hours are 28,800 s, added to 1700000000 before it becomes text. The result is local clock
    // time counted in seconds, not UTC.
    EXPECT_EQ(net::QzUtil::TimeStampFor(1700000000, 8 * 3600), "1700028800");
    EXPECT_EQ(net::QzUtil::TimeStampFor(1700000000, 0), "1700000000");
}

}  // namespace
