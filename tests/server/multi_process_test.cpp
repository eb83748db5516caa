// Two vexel-server processes on one PostgreSQL database, as behind a load
// balancer: the same reports arriving through both are credited once, two
// withdrawals racing through both spend a balance once, and when one process
// is killed the other keeps answering and nothing it confirmed is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "backend_client.hpp"
#include "postgres_cluster.hpp"
#include "server/server_config.hpp"
#include "server_process.hpp"

namespace {

namespace fs = std::filesystem;
using common::Json;
using servertest::BackendClient;
using servertest::PostgresCluster;
using servertest::ServerProcess;

// Whole seconds since the Unix epoch as text, because the requests below send their timestamp as a
// string.
std::string Now() {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count());
}

// Two calls with one guid build the same report, which is what makes a repeat a duplicate. The
// amount of 90 is what the credit check multiplies: 25 distinct reports must add 25 x 90 = 2250
// chips.
Json Shot(std::int64_t guid) {
    return {{"guid", guid}, {"origin", 1}, {"bubble_num", 3}, {"free_turntable", 0},
            {"rewards", Json::array({{{"type", 2}, {"amount", "90"}, {"fixed_num", 0}, {"level", 0}}})}};
}

// An empty token means that the login failed, so the tests assert on it before going on.
struct Player {
    std::string token;
    std::int64_t id = 0;
};

class TwoProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        PostgresCluster& cluster = PostgresCluster::Shared();
        ASSERT_TRUE(cluster.Running()) << cluster.Error();
        db = cluster.CreateDatabase();
        ASSERT_FALSE(db.empty());
        std::string pattern = (fs::temp_directory_path() / "vexel-two-processes-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
        std::ofstream(dir / "key") << servertest::kKey << "\n";
        // A balance that covers one $100 cash-out, not two.
        Json config = Json::parse(server::BundledConfigText());
        config["start_balance"]["money"] = 150;
        ballCap = config["ball_energy"]["max_physical_strength"].get<int>();
        std::ofstream(dir / "config.json") << config.dump();
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(StartProcess(i));
    }
    void TearDown() override {
        for (auto& p : processes) p.reset();
        fs::remove_all(dir);
    }

    // Fills or replaces slot i, so the same call serves for a restart on the same database and
    // files. Listening on port 0 lets the system choose a free port, so Port(i) must be read again
    // after a restart. The failure text is recorded here, and the result lets the caller stop the
    // test.
    bool StartProcess(int i) {
        processes[std::size_t(i)] = std::make_unique<ServerProcess>();
        std::string error;
        bool ok = processes[std::size_t(i)]->Start(
            {"--db", db, "--config", (dir / "config.json").string(), "--signing-key-file", (dir / "key").string(),
             "--token-secret-file", (dir / "secret").string(), "--listen", "127.0.0.1:0", "--general-listen",
             "127.0.0.1:0"},
            (dir / ("server-" + std::to_string(i) + ".log")).string(), error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    int Port(int i) const { return processes[std::size_t(i)]->Port(); }

    // Registers a guest through the chosen process. A reply with a nonzero code gives back the
    // default Player; gtest's ASSERT macros cannot be used in a function that returns a value, so
    // the check is left to the caller.
    Player Login(const std::string& udid, int process = 0) {
        BackendClient client(Port(process));
        auto reply = client.Post("/api/user/guest", {{"timestamp", Now()}, {"udid", udid}, {"version", "3"}});
        Player p;
        if (reply.body["code"] == 0) {
            p.token = reply.body["data"]["authorization"];
            p.id = reply.body["data"]["user_id"];
        }
        return p;
    }

    // Reads the database directly, past both servers, so a stored result is checked independently
    // of what they answer.
    std::string Query(const std::string& sql) const { return PostgresCluster::Shared().Query(db, sql); }

    std::string db;
    fs::path dir;
    int ballCap = 0;  // of the bundled configuration the processes serve
    std::unique_ptr<ServerProcess> processes[2];
};

TEST_F(TwoProcesses, TheSameReportsThroughBothAreCreditedOnceAndSpendOneBallEach) {
    Player player = Login("device-1");
    ASSERT_FALSE(player.token.empty());
    constexpr int kClients = 16, kReports = 25;  // fewer than the balls a new player holds
    ASSERT_GT(ballCap, kReports);
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            // Every request waits for the one player's row: on a busy machine
            // some take seconds, which is slow, not wrong.
            BackendClient through[2] = {BackendClient(Port(0), 60), BackendClient(Port(1), 60)};
            std::vector<std::pair<int, int>> sends;  // guid, process
            for (int guid = 1; guid <= kReports; ++guid) sends.insert(sends.end(), {{guid, 0}, {guid, 1}});
            std::shuffle(sends.begin(), sends.end(), std::mt19937(unsigned(c)));
            for (const auto& [guid, process] : sends) {
                auto reply = through[process].Post("/api/reward/handle",
                                                   {{"rewards", Json::array({Shot(guid)}).dump()}}, player.token);
                if (reply.body["code"] != 0 || reply.body["data"]["success_guid"] != Json::array({guid}))
                    ++refused;
            }
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(refused.load(), 0);

    EXPECT_EQ(Query("SELECT count(*) || ' ' || sum(credited) FROM reports"), "25 25");
    BackendClient client(Port(1));
    auto login = client.Post("/api/user/auto_login", {{"timestamp", Now()}, {"version", "3"}}, player.token);
    EXPECT_EQ(login.body["data"]["balance"]["chips"], 90 * kReports) << login.text;
    EXPECT_EQ(login.body["data"]["physical_strength"]["physical_strength"], ballCap - kReports) << login.text;
    EXPECT_EQ(login.body["data"]["guid"], kReports);
}

// Each round uses a new player, so it starts from the full $150. The race is repeated because two
// requests may fail to overlap in a single round.
TEST_F(TwoProcesses, TwoWithdrawalsRacingThroughBothSpendTheBalanceOnce) {
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        Player player = Login("racer-" + std::to_string(round));
        ASSERT_FALSE(player.token.empty());
        // The timestamp is taken once because the signature covers it: the page request and the
        // posted form must carry the very value that was signed.
        std::string userId = std::to_string(player.id), timestamp = Now();
        std::map<std::string, std::string> form{
            {"user_id", userId},
            {"timestamp", timestamp},
            {"signature", servertest::Sign(player.token, {{"timestamp", timestamp}, {"user_id", userId}})},
            {"cash_id", "1"},
            {"address", "racer@example.com"}};
        std::string notices[2];
        // Both racers fetch their page and its form token first and then meet here, so the two
        // posts leave as close together as possible.
        std::barrier start(2);
        std::vector<std::thread> racers;
        for (int i = 0; i < 2; ++i) {
            racers.emplace_back([&, i] {
                BackendClient client(Port(i), 30);
                // Each racer posts the form of a page of its own.
                auto page = client.Get("/api/withdraw/verify", {{"user_id", userId}, {"timestamp", timestamp},
                                                                {"signature", form.at("signature")}});
                auto mine = form;
                mine["form_token"] = servertest::FormTokenOf(page.text);
                start.arrive_and_wait();
                auto reply = client.PostForm("/api/withdraw/verify", mine);
                // The outcome is the text after the last '=' of the redirect's location. Each
                // thread writes its own slot, and the slots are read after the joins.
                notices[i] = reply.location.substr(reply.location.rfind('=') + 1);
            });
        }
        for (auto& t : racers) t.join();
        // Either racer may win, so the two outcomes are compared without regard to order.
        std::multiset<std::string> got{notices[0], notices[1]};
        EXPECT_EQ(got, (std::multiset<std::string>{"not_affordable", "requested"})) << "round " << round;
        // One withdrawal is stored and $150 - $100 = $50 is left, which is 50000000 in millionths.
        EXPECT_EQ(Query("SELECT count(*) || ' ' || (SELECT money_micros FROM players WHERE id = " + userId +
                        ") FROM withdrawals WHERE player_id = " + userId),
                  "1 50000000")
            << "round " << round;
    }
}

TEST_F(TwoProcesses, OneKilledUnderLoadLeavesTheOtherAnsweringAndLosesNothingItConfirmed) {
    constexpr int kClients = 8;
    std::vector<Player> players;
    // Even-numbered clients log in through process 0, the one to be killed, so their tokens must
    // keep working at the other.
    for (int c = 0; c < kClients; ++c) players.push_back(Login("load-" + std::to_string(c), c % 2));
    for (const Player& p : players) ASSERT_FALSE(p.token.empty());

    std::atomic<bool> killed{false}, stop{false};
    // The outer vectors have their full size before the threads start, and each thread touches
    // only its own element, so no lock is needed. The main thread reads them after the joins.
    std::vector<std::vector<std::int64_t>> confirmed(kClients);
    std::vector<int> answeredAfterKill(kClients, 0);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            std::unique_ptr<BackendClient> through[2] = {std::make_unique<BackendClient>(Port(0), 30),
                                                         std::make_unique<BackendClient>(Port(1), 30)};
            // Odd guids go to process 1 and even ones to process 0. The guid moves on after a
            // failed request too, so the confirmed list may have gaps.
            for (std::int64_t guid = 1; !stop.load(); ++guid) {
                int process = int(guid % 2);
                // Read before sending: a request that started before the kill must not count as
                // answered after it, even if its reply arrives later.
                bool afterKill = killed.load();
                auto reply = through[process]->Post(
                    "/api/reward/handle", {{"rewards", Json::array({Shot(guid)}).dump()}}, players[std::size_t(c)].token);
                // Only a reply that names the guid counts as confirmed. A request cut off by the
                // kill may or may not have been stored, so nothing is expected of it.
                if (reply.body["code"] == 0 && reply.body["data"]["success_guid"] == Json::array({guid})) {
                    confirmed[std::size_t(c)].push_back(guid);
                    if (afterKill && process == 1) ++answeredAfterKill[std::size_t(c)];
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    processes[0]->Kill();
    killed = true;
    // Long enough for a client whose connection attempt met a full listen
    // queue to try again (the first retry of a dropped connection is after 1 s).
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    stop = true;
    for (auto& t : clients) t.join();

    ASSERT_TRUE(StartProcess(0));
    BackendClient restarted(Port(0));
    for (int c = 0; c < kClients; ++c) {
        EXPECT_GT(answeredAfterKill[std::size_t(c)], 0) << "client " << c;
        const Player& p = players[std::size_t(c)];
        // The leading 0 keeps the SQL valid when nothing was confirmed, and matches no report
        // since guids start at 1. Confirmed guids 1, 2 and 5 give "IN (0,1,2,5)", and the count
        // must then be 3.
        std::string kept = Query("SELECT count(*) FROM reports WHERE player_id = " + std::to_string(p.id) +
                                 " AND guid IN (0" +
                                 [&] {
                                     std::string list;
                                     for (std::int64_t g : confirmed[std::size_t(c)]) list += "," + std::to_string(g);
                                     return list;
                                 }() +
                                 ")");
        EXPECT_EQ(kept, std::to_string(confirmed[std::size_t(c)].size())) << "client " << c;
        // The restarted process must accept a token issued before the kill.
        auto login = restarted.Post("/api/user/auto_login", {{"timestamp", Now()}, {"version", "3"}}, p.token);
        EXPECT_EQ(login.body["code"], 0) << login.text;
    }
}

}  // namespace
