// The game as a whole process against a backend it does not share a process
// with: vexel-server started here, or a proxy in front of an in-process
// reference server that breaks one step of the conversation.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../e2e_process.hpp"
#include "common/json.hpp"
#include "common/request_signature.hpp"
#include "server/reference_server.hpp"

namespace {

namespace fs = std::filesystem;
using common::Json;

// Exactly 32 letters and digits, the form IsValidSigningKey accepts. The game, the server and the
// tests' own logins must all use this same key, or signatures would not match.
const std::string kKey = "E2eKey0123456789abcdefghijklmnop";

using e2e::Child;
using e2e::ReadFile;
using e2e::ReadTrace;

// Gives each test a folder of its own with the key file, the settings, the traces and the game's
// data. The data under "game" survives from one RunGame to the next within a test, so a second run
// acts as a restart of the same installation. A test that wants a new player must delete that
// folder itself.
class BackendLink : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = (fs::temp_directory_path() /
                 ("vexel-e2e-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The temporary stream closes at the end of the statement, so the key is on disk before a
        // process reads it.
        std::ofstream(m_dir + "/key") << kKey << "\n";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs the game headless against `url`; returns its exit status.
    int RunGame(const std::string& url, const std::string& generalUrl, int frames, const std::string& trace,
                const std::string& input = "") {
        std::vector<std::string> argv = {VEXEL_GAME_BIN, "--headless", "--seed", "1", "--frames", std::to_string(frames),
                                         "--data-dir", m_dir + "/game", "--trace", trace, "--game-backend", url,
                                         "--signing-key-file", m_dir + "/key", "--settings", m_dir + "/settings.json"};
        // Rewritten before each start, so every run begins with empty settings even when the game
        // data is kept.
        std::ofstream(m_dir + "/settings.json") << "{}";
        // An empty general address leaves the option out instead of passing an empty value.
        if (!generalUrl.empty()) argv.insert(argv.end(), {"--general-backend", generalUrl});
        if (!input.empty()) argv.insert(argv.end(), {"--input", input});
        Child game(argv, false);
        return game.Wait(300);
    }

    std::string m_dir;
};

int CountRequests(const std::vector<Json>& trace, int kind) {
    int n = 0;
    for (const auto& l : trace)
        if (l.contains("request") && l["request"]["kind"] == kind) ++n;
    return n;
}
using e2e::Has;
using e2e::HasUiCommand;

// Every report the game stored during the run, by guid (from its log's
// "save reports:" lines, each the whole pending store).
double ReportedCoins(const std::string& log) {
    // Keyed by guid because a report still pending is printed again with each save. If g1 with 5
    // coins appears in three lines, it is overwritten twice and adds 5 to the total, not 15.
    std::map<std::string, double> coins;
    std::istringstream in(log);
    std::string line;
    const std::string mark = "save reports: ";
    while (std::getline(in, line)) {
        auto at = line.find(mark);
        if (at == std::string::npos) continue;
        Json store = Json::parse(line.substr(at + mark.size()));
        for (auto it = store.begin(); it != store.end(); ++it) {
            double sum = 0;
            // Only rewards of type 2 are summed. TextForm gives plain text for a number as well as
            // a string, so stod can read either.
            for (const auto& r : it.value()["rewards"])
                if (r["type"] == 2) sum += std::stod(common::TextForm(r["amount"]));
            coins[it.key()] = sum;
        }
    }
    double total = 0;
    for (const auto& [g, c] : coins) total += c;
    return total;
}

Json AutoLogin(int port, const std::string& authorization) { return e2e::AutoLogin(port, authorization, kKey); }

TEST_F(BackendLink, AHeadlessRunReachesTheBoardAndTheBackendCreditsEveryReportedCoin) {
    // Port 0 lets the system choose free ports, so parallel runs do not collide. The chosen ports
    // are read from the server's output.
    Child server({VEXEL_SERVER_BIN, "--db", m_dir + "/server.db", "--listen", "127.0.0.1:0", "--general-listen",
                  "127.0.0.1:0", "--signing-key-file", m_dir + "/key"},
                 true);
    // The order matters: the first line announces the game address and the second the general one.
    std::string game = server.ReadLine(), general = server.ReadLine();
    ASSERT_EQ(game.rfind("listening on ", 0), 0u) << game;
    const int port = std::stoi(game.substr(game.rfind(':') + 1));
    const int generalPort = std::stoi(general.substr(general.rfind(':') + 1));
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    const std::string generalUrl = "http://127.0.0.1:" + std::to_string(generalPort);

    ASSERT_EQ(RunGame(url, generalUrl, 3000, m_dir + "/first.trace", std::string(VEXEL_E2E_DATA) + "/play_41_shots.json"), 0);
    auto trace = ReadTrace(m_dir + "/first.trace");
    EXPECT_TRUE(Has(trace, "load"));
    EXPECT_TRUE(Has(trace, "shot"));
    EXPECT_EQ(CountRequests(trace, 2), 1);  // a guest login
    EXPECT_GT(CountRequests(trace, 15), 0);  // shots were reported

    const Json prefs = Json::parse(ReadFile(m_dir + "/game/preferences.json"));
    const std::string authorization = prefs["entries"]["Vexel_AUTHORIZATION"]["value"].get<std::string>();
    ASSERT_FALSE(authorization.empty());
    // The test logs in as the player the game created, using the authorization from its
    // preferences, to read the balance held by the server.
    const Json login = AutoLogin(port, authorization);
    ASSERT_EQ(login["code"], 0) << login.dump();
    const double coins = ReportedCoins(ReadFile(m_dir + "/game/vexel-bubbles.log"));
    EXPECT_GT(coins, 0);
    // The database is new, so the balance must equal the coins in the game's own reports; a lost
    // report or one credited twice would break the equality.
    EXPECT_DOUBLE_EQ(std::stod(common::TextForm(login["data"]["balance"]["chips"])), coins);
    const std::string userId = common::TextForm(login["data"]["user_id"]);

    // The second start logs in with the stored authorization, as the same player.
    ASSERT_EQ(RunGame(url, generalUrl, 120, m_dir + "/second.trace"), 0);
    auto second = ReadTrace(m_dir + "/second.trace");
    // No guest login and exactly one request of kind 3 show that the stored authorization was used
    // and no second player was made.
    EXPECT_EQ(CountRequests(second, 2), 0);
    EXPECT_EQ(CountRequests(second, 3), 1);
    EXPECT_TRUE(Has(second, "load"));
    const std::string log = ReadFile(m_dir + "/game/vexel-bubbles.log");
    EXPECT_NE(log.rfind("user_id:" + userId), std::string::npos);
    EXPECT_EQ(log.find(authorization), std::string::npos);  // never logged
}

TEST_F(BackendLink, AnExternalBackendWithoutASigningKeyStopsAtStartUpSayingWhy) {
    // RunGame is not used here because it always passes a key file. The settings file it would
    // have written is therefore made by hand.
    std::ofstream(m_dir + "/settings.json") << "{}";
    Child game({VEXEL_GAME_BIN, "--headless", "--frames", "10", "--data-dir", m_dir + "/game", "--settings",
                m_dir + "/settings.json", "--game-backend", "http://127.0.0.1:1"},
               false);
    // Exit status 2 sets this refusal apart from a normal run, which ends with 0.
    EXPECT_EQ(game.Wait(60), 2);
    EXPECT_NE(ReadFile(m_dir + "/game/vexel-bubbles.log").find("no signing key"), std::string::npos);
}

// A proxy in front of an in-process reference server that breaks one path.
class FaultyBackend {
public:
    // Garbage and Empty are answered by the proxy itself, so the backend does not see the request.
    // Slow delays the request and then forwards it as usual.
    enum class Fault { None, Garbage, Slow, Empty };

    // The fault hits the first `times` requests to `path` (-1: every one).
    FaultyBackend(const std::string& path, Fault fault, int times = -1) : m_path(path), m_fault(fault), m_times(times) {
        server::ServerOptions options;
        options.signingKey = kKey;
        options.logRequests = false;
        std::string error;
        // The result is kept because a constructor cannot return it; tests assert Started() before
        // they run the game.
        m_started = m_backend.Start(options, error);
        auto forward = [this](const httplib::Request& req, httplib::Response& res) {
            // The order of the conditions matters: a hit is counted only for the chosen path and
            // only when there is a limit. With times at 21, hits 0 to 20 fail and the 22nd request
            // sees 21 < 21 and passes.
            if (req.path == m_path && m_fault != Fault::None && (m_times < 0 || m_hits++ < m_times)) {
                if (m_fault == Fault::Slow) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                else {
                    // No status is set, so the reply looks successful and only its body is wrong.
                    res.set_content(m_fault == Fault::Garbage ? "<html>oops</html>" : "", "text/html");
                    return;
                }
            }
            // Each request gets its own client, so handlers running at the same time share no
            // connection.
            httplib::Client to("127.0.0.1", m_backend.GamePort());
            httplib::Headers headers;
            // Authorization and the content type are the only request headers passed on.
            if (req.has_header("Authorization")) headers.emplace("Authorization", req.get_header_value("Authorization"));
            // A GET needs its query rebuilt because req.path does not include it. A POST body is
            // passed on unchanged.
            httplib::Result r = req.method == "GET"
                                    ? to.Get((req.path + "?" + QueryOf(req)).c_str(), headers)
                                    : to.Post(req.path.c_str(), headers, req.body, req.get_header_value("Content-Type").c_str());
            // No answer from the backend becomes a 502, which keeps a transport failure apart from
            // the faults made on purpose.
            if (!r) {
                res.status = 502;
                return;
            }
            res.status = r->status;
            res.set_content(r->body, "application/json");
        };
        m_http.Get(R"(/.*)", forward);
        m_http.Post(R"(/.*)", forward);
        // Binding comes before the thread starts, so the port is known when the constructor
        // returns and Url() is usable. listen_after_bind blocks, so it needs a thread of its own.
        m_port = m_http.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_http.listen_after_bind(); });
    }
    ~FaultyBackend() {
        // Stopping makes the listening call return, which lets join finish. The join must come
        // before the members are destroyed, as the thread uses them and destroying a joinable
        // std::thread ends the process.
        m_http.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    bool Started() const { return m_started; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    static std::string QueryOf(const httplib::Request& req) {
        std::string q;
        // httplib has already decoded the values, so they are encoded again. Otherwise an
        // ampersand inside a value would split it into two arguments.
        for (const auto& [k, v] : req.params) q += (q.empty() ? "" : "&") + k + "=" + httplib::detail::encode_query_param(v);
        return q;
    }
    std::string m_path;
    Fault m_fault;
    int m_times = -1;
    // Atomic because httplib may run handlers on several threads.
    std::atomic<int> m_hits{0};
    server::ReferenceServer m_backend;
    bool m_started = false;
    httplib::Server m_http;
    std::thread m_thread;
    int m_port = 0;
};

TEST_F(BackendLink, ABackendThatIsDownNeverHangsTheGameAndEndsOnTheTryAgainOffer) {
    // A port nobody listens on.
    ASSERT_EQ(RunGame("http://127.0.0.1:1", "", 4200, m_dir + "/down.trace"), 0);
    auto trace = ReadTrace(m_dir + "/down.trace");
    EXPECT_EQ(CountRequests(trace, 1), 21);  // the version check, then 20 resends
    EXPECT_TRUE(HasUiCommand(trace, 10017));  // the notice
    EXPECT_TRUE(HasUiCommand(trace, 10064));  // and the offer to try again
    EXPECT_FALSE(Has(trace, "load"));
}

TEST_F(BackendLink, GarbageOrEmptyRepliesAtEachStepEndOnTheTryAgainOffer) {
    struct Case {
        const char* path;
        int kind;
        FaultyBackend::Fault fault;
    };
    const Case cases[] = {
        {"/api/upgrade/check", 1, FaultyBackend::Fault::Garbage},
        {"/api/user/guest", 2, FaultyBackend::Fault::Empty},
        {"/api/config/get", 7, FaultyBackend::Fault::Garbage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case starts as a new installation, so nothing kept from the previous case can
        // change which requests are sent.
        fs::remove_all(m_dir + "/game");
        FaultyBackend backend(c.path, c.fault);
        ASSERT_TRUE(backend.Started());
        const std::string tracePath = m_dir + "/garbage.trace";
        ASSERT_EQ(RunGame(backend.Url(), "", 4200, tracePath), 0);
        auto trace = ReadTrace(tracePath);
        // One first attempt and 20 resends of the broken step. The steps before it pass through
        // the proxy normally.
        EXPECT_EQ(CountRequests(trace, c.kind), 21);
        EXPECT_TRUE(HasUiCommand(trace, 10017));
        EXPECT_TRUE(HasUiCommand(trace, 10064));
        EXPECT_FALSE(Has(trace, "load"));
    }
}

TEST_F(BackendLink, TryAgainAfterTheBackendRecoversReachesTheBoard) {
    // The version check fails through all its resends; then the backend is
    // fine and the player presses "Try again" on the loading screen.
    FaultyBackend backend("/api/upgrade/check", FaultyBackend::Fault::Garbage, 21);
    ASSERT_TRUE(backend.Started());
    const std::string input = m_dir + "/press.json";
    // The press must come after the offer appears and early enough to leave frames for loading: it
    // is released at frame 3703 of 4000.
    std::ofstream(input) << R"([{"frame":3700,"touch":"down","x":540,"y":1280},{"frame":3703,"touch":"up","x":540,"y":1280}])";
    ASSERT_EQ(RunGame(backend.Url(), "", 4000, m_dir + "/retry.trace", input), 0);
    auto trace = ReadTrace(m_dir + "/retry.trace");
    EXPECT_TRUE(HasUiCommand(trace, 10064));
    // The 21 failed checks plus the one sent by the press.
    EXPECT_EQ(CountRequests(trace, 1), 22);
    EXPECT_TRUE(Has(trace, "load"));
}

TEST_F(BackendLink, ASlowBackendIsWaitedForAtEveryStep) {
    for (const char* path : {"/api/upgrade/check", "/api/user/guest", "/api/config/get"}) {
        SCOPED_TRACE(path);
        // Needed for the guest step: a stored authorization from the previous pass would log in
        // without calling /api/user/guest, and the delay would go untested.
        fs::remove_all(m_dir + "/game");
        FaultyBackend backend(path, FaultyBackend::Fault::Slow);
        ASSERT_TRUE(backend.Started());
        const std::string tracePath = m_dir + "/slow.trace";
        // The run has 200 frames, against 4200 in the failing runs, and must still load although
        // each reply on this path comes 1.5 seconds late.
        ASSERT_EQ(RunGame(backend.Url(), "", 200, tracePath), 0);
        EXPECT_TRUE(Has(ReadTrace(tracePath), "load"));
    }
}

}  // namespace
