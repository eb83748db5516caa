#include "engine/services/http_client.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "common/gzip_bomb.hpp"
#include "engine/services/main_thread_queue.hpp"
#include "engine/services/thread_pool.hpp"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A loopback server whose handlers the tests fill in. The "slow" handler
// waits until the test ends (or 5 s), so a time-out test never delays teardown.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Reply", "yes");
            const std::string auth = req.has_header("Authorization")
                                         ? "auth=" + req.get_header_value("Authorization")
                                         : "no auth";
            res.set_content("hello " + req.get_param_value("name") + " " + auth, "text/plain");
        });
        m_server.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            std::string out = req.get_header_value("Content-Type") + "\n";
            for (const auto& [key, value] : req.params) {
                out += key + "=" + value + "\n";
            }
            res.set_content(out, "text/plain");
        });
        m_server.Post("/raw", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        m_server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"code\":1}", "application/json");
        });
        m_server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(m_mutex);
            m_release.wait_for(lock, std::chrono::seconds(5), [this] { return m_released.load(); });
            res.set_content("late", "text/plain");
        });
        // Replies no real backend sends: one that never ends, one that
        // trickles a byte at a time, and a small gzip that decodes to 16 MB.
        m_server.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                const std::string block(1 << 16, 'x');
                return !m_released && sink.write(block.data(), block.size());
            });
        });
        m_server.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return !m_released && sink.write("x", 1);
            });
        });
        m_server.Get("/full", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1000, 'y'), "application/octet-stream");
        });
        m_server.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
            static const std::string bomb = testing_support::GzipBomb(16);
            res.set_header("Content-Encoding", "gzip");
            res.set_content(bomb, "application/octet-stream");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The order matters: the flag is set and a waiting /slow handler woken before the server
    // stops, because the listening thread ends only after its handlers do. Otherwise the join
    // could take up to 5 s. The empty transport brings the real network back for later tests.
    void TearDown() override {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_release.notify_all();
        m_server.stop();
        m_thread.join();
        HttpClient::SetTransport({});
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_release;
    std::atomic<bool> m_released = false;
};

TEST_F(HttpClientTest, GetReturnsStatusBodyAndHeadersAndSendsOursWithQuery) {
    HttpRequest request;
    request.url = Url("/hello");
    // For a GET the form fields travel in the query. The & has to be escaped on the way, or the
    // server would take the name to be just "a b".
    request.form = {{"name", "a b&c"}};
    request.headers = {{"Authorization", "token-1"}};
    const HttpResponse response = HttpClient::Send(request);
    ASSERT_TRUE(response.ok) << response.error;
    EXPECT_FALSE(response.timedOut);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "hello a b&c auth=token-1");
    // The server sent "X-Reply", so lookup ignores case. A header that isn't there reads as an
    // empty string, not as an error.
    EXPECT_EQ(response.Header("x-reply"), "yes");
    EXPECT_EQ(response.Header("Content-Type"), "text/plain");
    EXPECT_EQ(response.Header("X-Missing"), "");
}

TEST_F(HttpClientTest, PostFormArrivesDecodedWithTheFormContentType) {
    const HttpResponse response = HttpClient::PostForm(
        Url("/form"), {{"plain", "abc"}, {"tricky", "a&b=c d+e"}, {"text", "\xE4\xBD\xA0\xE5\xA5\xBD"}});
    ASSERT_TRUE(response.ok) << response.error;
    EXPECT_EQ(response.status, 200);
    // "text" comes before "tricky" because the server sorts by key. The &, =, + and the UTF-8
    // bytes come back unchanged, so they were escaped once and decoded once.
    EXPECT_EQ(response.body,
              "application/x-www-form-urlencoded\n"
              "plain=abc\ntext=\xE4\xBD\xA0\xE5\xA5\xBD\ntricky=a&b=c d+e\n");
}

TEST_F(HttpClientTest, PostSendsARawBodyAndItsContentTypeWhenThereIsNoForm) {
    HttpRequest request;
    request.url = Url("/raw");
    request.method = HttpMethod::Post;
    request.body = "{\"a\":1}";
    request.contentType = "application/json";
    const HttpResponse response = HttpClient::Send(request);
    ASSERT_TRUE(response.ok) << response.error;
    EXPECT_EQ(response.body, "application/json|{\"a\":1}");
}

TEST_F(HttpClientTest, AnErrorStatusIsStillADeliveredReply) {
    const HttpResponse response = HttpClient::Get(Url("/broken"));
    // ok means that a reply arrived, not that its status is a good one, so callers have to look at
    // status as well.
    EXPECT_TRUE(response.ok);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, "{\"code\":1}");
}

TEST_F(HttpClientTest, ReadTimeOutEndsASilentReply) {
    HttpRequest request;
    request.url = Url("/slow");
    request.readWriteTimeoutSeconds = 0.5;
    const auto start = Clock::now();
    const HttpResponse response = HttpClient::Send(request);
    const double elapsed = SecondsSince(start);
    EXPECT_FALSE(response.ok);
    EXPECT_TRUE(response.timedOut);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
    // The lower bound shows that the client really waited for its 0.5 s limit, with some slack for
    // timers. The upper one stays below the handler's 5 s, so it was the client and not the server
    // that ended the wait.
    EXPECT_GE(elapsed, 0.4);
    EXPECT_LT(elapsed, 3.0);
}

TEST_F(HttpClientTest, TotalTimeOutLimitsTheWholeExchange) {
    HttpRequest request;
    request.url = Url("/slow");
    // The read limit is set to 0 so that the 0.3 s total is the limit under test.
    request.readWriteTimeoutSeconds = 0;
    request.totalTimeoutSeconds = 0.3;
    const auto start = Clock::now();
    const HttpResponse response = HttpClient::Send(request);
    EXPECT_FALSE(response.ok);
    EXPECT_TRUE(response.timedOut);
    EXPECT_LT(SecondsSince(start), 2.0);
}

TEST_F(HttpClientTest, ARequestCarriesTheSharedCapAndDeadlineUnlessToldOtherwise) {
    const HttpRequest request;
    EXPECT_EQ(request.maxReplyBytes, kMaxReplyBytes);
    EXPECT_EQ(request.totalTimeoutSeconds, kExchangeTimeoutSeconds);
    EXPECT_GT(request.totalTimeoutSeconds, 0.0);
}

TEST_F(HttpClientTest, RepliesBeyondTheCapOrTheDeadlineAreNotDelivered) {
    struct Case {
        const char* path;
        std::size_t maxReplyBytes;
        double totalSeconds;
        bool tooLong, timedOut;
    };
    const Case cases[] = {
        // Counted after decoding: 16 MB from a few kilobytes on the wire.
        {"/gzip", std::size_t{4} << 20, 10.0, true, false},
        {"/endless", std::size_t{1} << 20, 10.0, true, false},
        // Every byte restarts the read time-out; the deadline still holds.
        {"/trickle", 0, 0.6, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest request;
        request.url = Url(c.path);
        request.maxReplyBytes = c.maxReplyBytes;
        request.totalTimeoutSeconds = c.totalSeconds;
        const auto start = Clock::now();
        const HttpResponse response = HttpClient::Send(request);
        EXPECT_LT(SecondsSince(start), 5.0);
        EXPECT_FALSE(response.ok);
        EXPECT_EQ(response.tooLong, c.tooLong) << response.error;
        EXPECT_EQ(response.timedOut, c.timedOut) << response.error;
        EXPECT_TRUE(response.body.empty());
    }
}

TEST_F(HttpClientTest, AReplyOfExactlyTheCapIsDelivered) {
    HttpRequest request;
    request.url = Url("/full");
    request.maxReplyBytes = 1000;
    const HttpResponse response = HttpClient::Send(request);
    ASSERT_TRUE(response.ok) << response.error;
    EXPECT_EQ(response.body.size(), 1000u);
}

TEST_F(HttpClientTest, AbortingEndsTransfersInFlightAndRefusesNewOnes) {
    HttpResponse response;
    const auto start = Clock::now();
    std::thread request([&] { response = HttpClient::Get(Url("/slow")); });
    // Gives the request time to reach the /slow handler, so the abort meets a transfer in flight
    // and not one that has yet to begin.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    HttpClient::AbortAllTransfers();
    // The other thread writes response, so it may be read here only after this join.
    request.join();
    // Sent while aborting is still in force, so it is refused although the server is up.
    // ResumeTransfers has to follow, or requests in later tests would be refused too.
    const HttpResponse later = HttpClient::Get(Url("/hello"));
    HttpClient::ResumeTransfers();
    EXPECT_LT(SecondsSince(start), 3.0);
    EXPECT_FALSE(response.ok);
    EXPECT_FALSE(response.timedOut);
    EXPECT_FALSE(later.ok);
    EXPECT_EQ(HttpClient::Get(Url("/hello")).body, "hello  no auth");
}

// A listening socket that never accepts, with its accept queue already full:
// further connection attempts get no answer at all, like a dead host.
class UnansweredPort {
public:
    UnansweredPort() {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is 0 in the zeroed address, so the system picks a free one and getsockname
        // reads back which.
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 0);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // On Linux a backlog of 0 still admits one connection, so four attempts overfill the
        // queue. They are non-blocking because a connect without an answer would hang the
        // constructor, and they stay open until the destructor so that the queue remains full.
        for (int i = 0; i < 4; ++i) {
            const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            m_fillers.push_back(filler);
        }
        // Lets the handshakes settle, so the queue is full before a test connects.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~UnansweredPort() {
        for (const int fd : m_fillers) {
            close(fd);
        }
        close(m_listener);
    }
    int Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};

TEST(HttpClientConnect, ConnectTimeOutGivesUpOnAHostThatNeverAnswers) {
    UnansweredPort port;
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port.Port()) + "/";
    request.connectTimeoutSeconds = 0.5;
    const auto start = Clock::now();
    const HttpResponse response = HttpClient::Send(request);
    const double elapsed = SecondsSince(start);
    EXPECT_FALSE(response.ok);
    EXPECT_TRUE(response.timedOut) << response.error;
    // A refusal would come back almost at once, so the lower bound tells a real time-out from a
    // closed port.
    EXPECT_GE(elapsed, 0.4);
    EXPECT_LT(elapsed, 3.0);
}

// Answers one request with an empty 200 and keeps the request head as it came
// off the wire (cpp-httplib hides headers with empty values).
class RawRequestCapture {
public:
    RawRequestCapture() {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 1);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const int client = accept(m_listener, nullptr, nullptr);
            char buffer[4096];
            // The head may arrive in several pieces, so the blank line that ends it is looked for
            // in everything gathered so far. A closed or failed connection ends the loop with
            // whatever has come.
            while (m_head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    break;
                }
                m_head.append(buffer, static_cast<std::size_t>(got));
            }
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
            send(client, reply.data(), reply.size(), 0);
            close(client);
        });
    }
    // Joins only if Head() hasn't done so. The thread ends after serving one client, so a request
    // must have been sent before this object is destroyed.
    ~RawRequestCapture() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        close(m_listener);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    // The join makes sure m_head is complete before it is read. Call this once only: joining the
    // same thread a second time throws.
    std::string Head() {
        m_thread.join();
        return m_head;
    }

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::string m_head;
};

TEST(HttpClientHeaders, AnEmptyValueIsSentAndALineBreakDropsTheHeader) {
    RawRequestCapture capture;
    HttpRequest request;
    request.url = capture.Url();
    request.headers = {{"Authorization", ""}, {"X-Evil", "a\r\nX-Injected: 1"}};
    const HttpResponse response = HttpClient::Send(request);
    EXPECT_TRUE(response.ok) << response.error;
    const std::string head = capture.Head();
    // The line breaks on both sides pin down the whole line: the name, a colon and nothing more.
    // The other header must vanish entirely, since sending just its "a" would still leave the name
    // in the head.
    EXPECT_NE(head.find("\r\nAuthorization:\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("X-Evil"), std::string::npos) << head;
    EXPECT_EQ(head.find("X-Injected"), std::string::npos) << head;
}

TEST(HttpClientConnect, ARefusedConnectionFailsAtOnceWithCurlsText) {
    // Bind and close to get a port with nobody listening.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    const HttpResponse response =
        HttpClient::Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    EXPECT_FALSE(response.ok);
    EXPECT_FALSE(response.timedOut);
    EXPECT_FALSE(response.error.empty());
}

TEST_F(HttpClientTest, PostFormAsyncAnswersOnlyWhenTheMainThreadDrainsTheQueue) {
    ThreadPool pool(2);
    MainThreadQueue queue;
    const auto mainThread = std::this_thread::get_id();
    bool called = false;
    HttpResponse received;
    std::thread::id callbackThread;
    HttpRequest request;
    request.url = Url("/form");
    request.form = {{"k", "v"}};
    // request.method keeps its default, which reached a GET route in the first test. /form is
    // registered for POST alone, so the reply shows that this call sets the method itself.
    HttpClient::PostFormAsync(
        request,
        [&](const HttpResponse& response) {
            called = true;
            received = response;
            callbackThread = std::this_thread::get_id();
        },
        pool, queue);
    // After this the request is finished and its answer queued, so called is still false only
    // because nothing has drained the queue.
    pool.WaitIdle();
    EXPECT_FALSE(called);  // the answer waits in the queue for the frame
    ASSERT_TRUE(queue.RunOne());
    EXPECT_TRUE(called);
    EXPECT_EQ(callbackThread, mainThread);
    EXPECT_TRUE(received.ok);
    EXPECT_EQ(received.body, "application/x-www-form-urlencoded\nk=v\n");
}

TEST(HttpClientTransport, ATestTransportReplacesTheNetwork) {
    std::vector<HttpRequest> seen;
    // The lambda refers to the local vector, so the transport has to be emptied before that vector
    // goes out of scope. Names under .invalid never resolve, so the 204 can't have come from a
    // real host.
    HttpClient::SetTransport([&](const HttpRequest& request) {
        seen.push_back(request);
        HttpResponse response;
        response.ok = true;
        response.status = 204;
        return response;
    });
    const HttpResponse response = HttpClient::PostForm("http://backend.invalid/api", {{"a", "1"}});
    HttpClient::SetTransport({});
    EXPECT_EQ(response.status, 204);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, HttpMethod::Post);
    EXPECT_EQ(seen[0].form, (HttpFields{{"a", "1"}}));
}

TEST(HttpClientEncoding, FormEncodingKeepsUnreservedCharactersAndEscapesTheRest) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    const Case cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"a b", "a%20b"},
        {"a&b=c+d", "a%26b%3Dc%2Bd"},
        {"\xE4\xBD\xA0", "%E4%BD%A0"},
        {"", ""},
    };
    // A space becomes %20 and not +, and multi-byte characters are escaped byte by byte: three
    // UTF-8 bytes give three %XX groups.
    for (const auto& c : cases) {
        EXPECT_EQ(HttpClient::UrlEncode(c.text), c.encoded) << c.text;
    }
    // Fields keep the order given, and an empty value still gets its "=".
    EXPECT_EQ(HttpClient::EncodeForm({{"k 1", "v&"}, {"b", ""}}), "k%201=v%26&b=");
}

}  // namespace
}  // namespace engine
