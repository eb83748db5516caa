// The backend under abuse, against a real server on loopback: framing two
// parsers could read two ways, bodies trickled in to hold every connection,
// floods of new guests, event rows of any size and number, log lines forged
// through a request path, and text that is not UTF-8.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

#include "backend_client.hpp"
#include "postgres_cluster.hpp"
#include "raw_http.hpp"
#include "server/address_allowance.hpp"
#include "server/form.hpp"
#include "server/storage.hpp"
#include "server_process.hpp"
#include "sqlite_query.hpp"

namespace {

namespace fs = std::filesystem;
using common::Json;
using servertest::BackendClient;
using servertest::PostgresCluster;
using servertest::RawConnection;
using servertest::RunningServer;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

int Replies(const std::string& text) {
    int count = 0;
    for (std::size_t at = text.find("HTTP/1.1 "); at != std::string::npos; at = text.find("HTTP/1.1 ", at + 1)) ++count;
    return count;
}

// A signed form for the game backend, as the game's client encodes it.
std::string SignedForm(std::map<std::string, std::string> args, const std::string& authorization = "") {
    args["signature"] = servertest::Sign(authorization, args);
    std::string body;
    for (const auto& [k, v] : args) body += (body.empty() ? "" : "&") + server::UrlEncode(k) + "=" + server::UrlEncode(v);
    return body;
}

// One request from the loopback address `from`; the reply's status and body.
servertest::RawReply PostFrom(int port, const char* from, const std::string& path, const std::string& form) {
    RawConnection connection(port, from);
    connection.Send("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                    std::to_string(form.size()) + "\r\n\r\n" + form);
    return servertest::ParseRawReply(connection.ReadAll());
}

TEST(RequestFraming, AmbiguousFramingIsRefusedAndNothingInTheBodyIsAnswered) {
    RunningServer server;
    ASSERT_TRUE(server.started) << server.startError;
    // Answered, were it read as a request of its own.
    const std::string hidden = "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const struct {
        const char* what;
        std::string headers;
        std::string body;
        int status;
        int replies;
    } cases[] = {
        {"plain, a second request pipelined after it (answered, as it should be)", "Content-Length: 3\r\n",
         "a=b" + hidden, 200, 2},
        {"two Content-Length headers that differ", "Content-Length: 3\r\nContent-Length: 60\r\n", "a=b" + hidden,
         400, 1},
        {"Content-Length and chunked", "Content-Length: 60\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n" + hidden,
         400, 1},
        {"a space before the colon", "Transfer-Encoding : chunked\r\nContent-Length: 5\r\n", "0\r\n\r\n" + hidden,
         400, 1},
        {"a tab before the colon, no length", "Transfer-Encoding\t: chunked\r\n", "0\r\n\r\n" + hidden, 400, 1},
        {"a transfer coding besides chunked", "Transfer-Encoding: gzip, chunked\r\n", "0\r\n\r\n" + hidden, 400, 1},
    };
    for (const auto& c : cases) {
        RawConnection connection(server.backend.GamePort());
        connection.Send("POST /api/config/get HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\n" + c.headers + "\r\n" + c.body);
        auto start = SteadyClock::now();
        std::string text = connection.ReadAll(3000ms);
        EXPECT_LT(SteadyClock::now() - start, 2500ms) << c.what << ": the connection was left open";
        servertest::RawReply reply = servertest::ParseRawReply(text);
        EXPECT_EQ(reply.status, c.status) << c.what << ":\n" << text;
        EXPECT_EQ(Replies(text), c.replies) << c.what << ":\n" << text;
        if (c.status == 400) {
            Json body;
            ASSERT_TRUE(common::TryParseJson(reply.body, body)) << c.what << ": " << reply.body;
            EXPECT_EQ(body["code"], 1004) << c.what;
        }
    }
}

bool HealthAnswersFrom(int port, const char* from, std::chrono::milliseconds within) {
    RawConnection connection(port, from);
    connection.Send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    servertest::RawReply reply = servertest::ParseRawReply(connection.ReadAll(within));
    return reply.status == 200 && reply.body == "ok";
}

// Nine addresses trickle request bodies, a byte a second on each
// connection, on more connections between them than the listener has slots:
// each address gets only its share, the trickles are cut off within seconds,
// and a tenth address is answered within a second all along.
TEST(SlowBodies, TricklingAddressesAreCutOffWhileOthersAreAnswered) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    server::HttpLimits limits;  // as the server runs by default
    RunningServer server(std::nullopt, 4, limits);
    ASSERT_TRUE(server.started) << server.startError;
    const int port = server.backend.GamePort();
    const int perAddress = int(limits.maxConnections) / 9 + 1;
    ASSERT_GT(files.rlim_cur, rlim_t(2 * 9 * perAddress + 100)) << "too few file descriptors for the test";

    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int a = 0; a < 9; ++a) {
        std::string from = "127.0.5." + std::to_string(a + 1);
        for (int i = 0; i < perAddress; ++i) {
            slow.push_back(std::make_unique<RawConnection>(port, from.c_str()));
            slow.back()->Send("POST /api/config/get HTTP/1.1\r\nHost: x\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\na");
        }
    }
    auto start = SteadyClock::now();
    int rounds = 0, unanswered = 0;
    while (SteadyClock::now() - start < std::chrono::seconds(limits.minBodyRateGraceSeconds + 3)) {
        for (auto& c : slow) c->Send("a");
        ++rounds;
        if (!HealthAnswersFrom(port, "127.0.6.1", 1000ms)) ++unanswered;
        std::this_thread::sleep_until(start + rounds * 1s);
    }
    EXPECT_EQ(unanswered, 0) << "of " << rounds << " requests from another address";
    int open = 0;
    for (auto& c : slow) open += c->ClosedWithin(10ms) ? 0 : 1;
    EXPECT_EQ(open, 0) << "trickling connections still open after " << rounds << " s";
}

// A body that arrives fast enough but never ends is cut off at the deadline
// of the whole request.
TEST(SlowBodies, TheWholeRequestHasADeadline) {
    server::HttpLimits limits;
    limits.requestDeadlineSeconds = 2;
    RunningServer server(std::nullopt, 2, limits);
    ASSERT_TRUE(server.started) << server.startError;
    RawConnection connection(server.backend.GamePort());
    connection.Send("POST /api/config/get HTTP/1.1\r\nHost: x\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000000\r\n\r\n");
    auto start = SteadyClock::now();
    bool sending = true;
    while (sending && SteadyClock::now() - start < 8s) {
        sending = connection.Send(std::string(2000, 'a'));  // 8 KB a second, far above the minimum rate
        if (connection.ClosedWithin(250ms)) break;
    }
    auto took = SteadyClock::now() - start;
    EXPECT_GT(took, 1500ms);
    EXPECT_LT(took, 4000ms) << "the request was not cut off at its deadline";
}

// A server on a SQLite file or a PostgreSQL database of the test's own,
// whose tables the test reads.
enum class Store { Sqlite, Postgres };

class StoredServer {
public:
    explicit StoredServer(Store store, std::optional<server::ServerConfig> config = std::nullopt)
        : store_(store) {
        if (store == Store::Postgres) {
            PostgresCluster& cluster = PostgresCluster::Shared();
            if (!cluster.Running()) {
                error = cluster.Error();
                return;
            }
            db_ = cluster.CreateDatabase();
        } else {
            std::string pattern = (fs::temp_directory_path() / "vexel-abuse-XXXXXX").string();
            if (!mkdtemp(pattern.data())) return;
            dir_ = pattern;
            db_ = (dir_ / "server.db").string();
        }
        running = std::make_unique<RunningServer>(std::move(config), 4, server::HttpLimits{}, db_);
        if (!running->started) error = running->startError;
    }
    ~StoredServer() {
        running.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    bool Started() const { return running && running->started; }

    std::string Query(const std::string& sql) const {
        if (store_ == Store::Postgres) return PostgresCluster::Shared().Query(db_, sql);
        return servertest::SqliteValue(db_, sql, SQLITE_OPEN_READWRITE);
    }

    std::unique_ptr<RunningServer> running;
    std::string error;

private:
    Store store_;
    fs::path dir_;
    std::string db_;
};

std::string Now(const RunningServer& server, std::int64_t shift = 0) { return std::to_string(server.now.load() + shift); }

Json Guest(BackendClient& client, const RunningServer& server, const std::string& udid,
           std::map<std::string, std::string> extra = {}) {
    extra.insert({{"timestamp", Now(server)}, {"udid", udid}, {"version", "3"}});
    return client.Post("/api/user/guest", extra).body;
}

TEST(GuestFlood, NewPlayersPerAddressAreLimitedKnownPlayersAndOtherAddressesGetIn) {
    StoredServer stored(Store::Sqlite);
    ASSERT_TRUE(stored.Started()) << stored.error;
    RunningServer& server = *stored.running;
    BackendClient client(server.backend.GamePort());
    ASSERT_EQ(Guest(client, server, "known")["code"], 0);

    int made = 0, refused = 0;
    for (int i = 0; i < 60; ++i) {
        Json reply = Guest(client, server, "flood-" + std::to_string(i));
        if (reply["code"] == 0) ++made;
        if (reply["code"] == 1429) ++refused;
    }
    EXPECT_EQ(made, 29) << "30 new players a minute from one address, the first included";
    EXPECT_EQ(refused, 31);
    EXPECT_EQ(stored.Query("SELECT count(*) FROM players"), "30");

    EXPECT_EQ(Guest(client, server, "known")["code"], 0) << "a known player is never counted";
    const std::string other = SignedForm({{"timestamp", Now(server)}, {"udid", "elsewhere"}, {"version", "3"}});
    Json fromElsewhere;
    ASSERT_TRUE(common::TryParseJson(
        PostFrom(server.backend.GamePort(), "127.0.7.1", "/api/user/guest", other).body, fromElsewhere));
    EXPECT_EQ(fromElsewhere["code"], 0) << "another address has an allowance of its own";

    server.now += 61;
    EXPECT_EQ(Guest(client, server, "a-minute-later")["code"], 0);
}

// An IPv6 client owns a whole /64 and could take a new address for every
// login: addresses count by that prefix, IPv4 ones (mapped too) whole.
TEST(GuestFlood, AddressesCountBySubscriberPrefix) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"2001:db8:1:2:aaaa::1", "2001:db8:1:2:bbbb:cccc:dddd:eeee", true},
        {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
        {"::ffff:10.0.0.1", "10.0.0.1", true},
        {"10.0.0.1", "10.0.0.2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(server::AddressAllowance::GroupOf(c.a) == server::AddressAllowance::GroupOf(c.b), c.same)
            << c.a << " and " << c.b;
    server::AddressAllowance allowance(2, 60'000);
    EXPECT_TRUE(allowance.Admit("2001:db8:1:2::1", 0));
    EXPECT_TRUE(allowance.Admit("2001:db8:1:2::2", 1));
    EXPECT_FALSE(allowance.Admit("2001:db8:1:2::3", 2));
    EXPECT_TRUE(allowance.Admit("2001:db8:1:2::3", 60'003)) << "a new window";
}

TEST(GuestFlood, DeviceFieldsAreKeptCutToLengthsRealValuesNeverReach) {
    StoredServer stored(Store::Sqlite);
    ASSERT_TRUE(stored.Started()) << stored.error;
    RunningServer& server = *stored.running;
    BackendClient client(server.backend.GamePort());
    std::string accented;
    for (int i = 0; i < 3000; ++i) accented += "\xc3\xa9";  // é, two bytes
    Json login = Guest(client, server, "device-1",
                       {{"bundle_id", std::string(4096, 'b')}, {"device_info", accented},
                        {"language", std::string(4096, 'l')}, {"timezone", std::string(4096, 't')}});
    ASSERT_EQ(login["code"], 0) << login;
    const std::string token = login["data"]["authorization"];
    ASSERT_EQ(client.Post("/api/support/idfa_appsflyer_id",
                          {{"idfa", std::string(4096, 'i')}, {"appsflyer_id", std::string(4096, 'a')}}, token)
                  .body["code"],
              0);
    ASSERT_EQ(client.Post("/api/support/set_user_organic",
                          {{"is_organic", "0"}, {"media_source", std::string(4096, 'm')}}, token)
                  .body["code"],
              0);
    const struct {
        const char* column;
        int bytes;
    } kept[] = {{"bundle_id", 256}, {"device_info", 1024}, {"language", 64},   {"timezone", 64},
                {"idfa", 64},       {"appsflyer_id", 64},  {"media_source", 256}};
    for (const auto& k : kept)
        EXPECT_EQ(stored.Query(std::string("SELECT length(CAST(") + k.column + " AS BLOB)) FROM players"),
                  std::to_string(k.bytes))
            << k.column;
    EXPECT_EQ(stored.Query("SELECT length(device_info) FROM players"), "512") << "cut between characters";
}

class EventRows : public ::testing::TestWithParam<Store> {};

TEST_P(EventRows, OnlyTheGamesKeysBoundedAndTheNewestRowsOfAPlayerAreKept) {
    StoredServer stored(GetParam());
    ASSERT_TRUE(stored.Started()) << stored.error;
    RunningServer& server = *stored.running;
    BackendClient client(server.backend.GamePort());
    Json login = Guest(client, server, "device-1");
    ASSERT_EQ(login["code"], 0) << login;
    const std::string token = login["data"]["authorization"];
    const std::string junk(4000, 'j');
    for (int i = 0; i < 210; ++i) {
        auto reply = client.Post("/api/ad/watch_ad",
                                 {{"ad_source", "network-" + std::to_string(i)}, {"network_id", junk},
                                  {"type", "1"}, {"junk", junk}, {"more_junk", junk}},
                                 token);
        ASSERT_EQ(reply.body["code"], 0) << reply.text;
    }
    ASSERT_EQ(client.Post("/api/turntable/close", {{"junk", junk}}, token).body["code"], 0);

    EXPECT_EQ(stored.Query("SELECT count(*) FROM events WHERE kind = 'watch_ad'"), "200");
    auto rowsOf = [&](const std::string& source) {
        return stored.Query("SELECT count(*) FROM events WHERE kind = 'watch_ad' AND payload LIKE '%\"" + source +
                            "\"%'");
    };
    EXPECT_EQ(rowsOf("network-9"), "0") << "the oldest are the ones let go";
    EXPECT_EQ(rowsOf("network-10"), "1");
    Json newest;
    ASSERT_TRUE(common::TryParseJson(
        stored.Query("SELECT payload FROM events WHERE kind = 'watch_ad' ORDER BY id DESC LIMIT 1"), newest));
    std::vector<std::string> keys;
    for (auto it = newest.begin(); it != newest.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"ad_source", "network_id", "type"}));
    EXPECT_EQ(newest.value("ad_source", ""), "network-209");
    EXPECT_EQ(newest.value("network_id", "").size(), 256u);
    EXPECT_EQ(stored.Query("SELECT length(payload) FROM events WHERE kind = 'turntable_close'"), "2") << "{}";
}

INSTANTIATE_TEST_SUITE_P(BothStores, EventRows, ::testing::Values(Store::Sqlite, Store::Postgres),
                         [](const auto& info) { return info.param == Store::Sqlite ? "Sqlite" : "Postgres"; });

// A request path that decodes to line breaks and a line of its own must not
// put that line into the log as if the server had written it.
TEST(LogLines, ARequestPathCannotForgeALogLine) {
    std::string pattern = (fs::temp_directory_path() / "vexel-log-lines-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path dir = pattern;
    std::ofstream(dir / "key") << servertest::kKey << "\n";
    const std::string logPath = (dir / "server.log").string();
    servertest::ServerProcess process;
    std::string error;
    ASSERT_TRUE(process.Start({"--db", ":memory:", "--signing-key-file", (dir / "key").string(), "--listen",
                               "127.0.0.1:0", "--general-listen", "127.0.0.1:0"},
                              logPath, error))
        << error;
    const std::string forged = "2027-01-03T23:59:59.000Z [info] vexel-server: player 1 requested withdrawal 9 of offer 7";
    const std::string escaped = server::UrlEncode(forged);
    const char* const breaks[] = {"%0A", "%0D%0A", "%0D", "%00%0A"};
    for (const char* lineBreak : breaks) {
        RawConnection connection(process.Port());
        connection.Send("GET /x" + std::string(lineBreak) + escaped + lineBreak +
                        " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(servertest::ParseRawReply(connection.ReadAll()).status, 404) << lineBreak;
    }
    process.Stop();

    std::ifstream in(logPath);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove_all(dir);
    const std::regex record(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[(info|warning|error)\] )");
    int requestLines = 0;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find_first_of("\r\n", start);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        EXPECT_TRUE(std::regex_search(line, record)) << "a line that is no record of the server's: " << line;
        EXPECT_NE(line.rfind(forged.substr(0, 24), 0), 0u) << line;
        if (line.find("game GET /x") != std::string::npos) ++requestLines;
        EXPECT_EQ(line.find("] vexel-server: player 1 requested"), std::string::npos) << line;
    }
    EXPECT_EQ(requestLines, 4) << log;
}

// Text that is not UTF-8 is refused where it comes in, and a value that is
// in the store anyway does not break the replies that carry it.
TEST(TextEncoding, NonUtf8InputIsRefusedAndAStoredValueCannotBreakAReply) {
    StoredServer stored(Store::Sqlite, servertest::CashoutConfig());
    ASSERT_TRUE(stored.Started()) << stored.error;
    RunningServer& server = *stored.running;
    BackendClient client(server.backend.GamePort());
    Json login = Guest(client, server, "device-1");
    ASSERT_EQ(login["code"], 0) << login;
    const std::string token = login["data"]["authorization"];
    const std::string id = std::to_string(login["data"]["user_id"].get<std::int64_t>());
    const std::string ts = Now(server);
    const std::map<std::string, std::string> link{
        {"user_id", id}, {"timestamp", ts}, {"signature", servertest::Sign(token, {{"timestamp", ts}, {"user_id", id}})}};
    auto requestWithdrawal = [&](const std::string& address) {
        std::string formToken = servertest::FormTokenOf(client.Get("/api/withdraw/verify", link, "", false).text);
        auto form = link;
        form.insert({{"cash_id", "7"}, {"address", address}, {"form_token", formToken}});
        return client.PostForm("/api/withdraw/verify", form).location;
    };
    auto history = [&] { return client.Post("/api/withdraw/history", {}, token); };

    const struct {
        const char* what;
        std::string address;
    } refused[] = {
        {"a lone continuation byte", "pay\x80me@example.com"},
        {"a cut two-byte character", "payme@example.com\xc3"},
        {"an overlong slash", "pay\xc0\xafme@example.com"},
        {"a surrogate", "pay\xed\xa0\x80me@example.com"},
        {"Latin-1", "Jos\xe9@example.com"},
    };
    for (const auto& c : refused) {
        EXPECT_NE(requestWithdrawal(c.address).find("notice=bad_address"), std::string::npos) << c.what;
        auto reply = history();
        EXPECT_EQ(reply.status, 200) << c.what;
        EXPECT_EQ(reply.body["data"].size(), 0u) << c.what;
    }
    EXPECT_EQ(client.Post("/api/user/auto_login", {{"timestamp", ts}, {"device_info", "Jos\xe9"}}, token).body["code"],
              1004);
    BackendClient general(server.backend.GeneralPort());
    EXPECT_EQ(general.PostForm("/api/login", {{"af_id", "device\xff"}, {"version", "3"}}).body["code"], 1004);
    EXPECT_NE(requestWithdrawal("jos\xc3\xa9@example.com").find("notice=requested"), std::string::npos);

    // A byte sequence in the store by another way (an older server, a hand
    // edit) is replaced in the reply, not the cause of an error.
    stored.Query("UPDATE withdrawals SET address = CAST(X'4A6F73E9' AS TEXT)");
    auto reply = history();
    ASSERT_EQ(reply.status, 200) << reply.text;
    ASSERT_EQ(reply.body["code"], 0) << reply.text;
    EXPECT_EQ(reply.body["data"][0]["address"], "Jos\xef\xbf\xbd");
}

}  // namespace
