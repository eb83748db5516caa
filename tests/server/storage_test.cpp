// Both stores from one list of cases: transactions stand or fall alone and
// are durable once Run returns; one player changed at once from two stores
// on the same database (as two server processes would) loses no update; a
// report is kept once per player and guid; old files move to exact amounts.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "backend_client.hpp"
#include "postgres_cluster.hpp"
#include "sqlite_query.hpp"
#include "server/migrations.hpp"
#include "server/storage.hpp"

namespace {

namespace fs = std::filesystem;
using server::Micros;
using servertest::PostgresCluster;

enum class Kind { Sqlite, Postgres };

class Store : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::Postgres) {
            PostgresCluster& cluster = PostgresCluster::Shared();
            ASSERT_TRUE(cluster.Running()) << cluster.Error();
            db = cluster.CreateDatabase();
            ASSERT_FALSE(db.empty());
        } else {
            std::string pattern = (fs::temp_directory_path() / "vexel-storage-test-XXXXXX").string();
            ASSERT_TRUE(mkdtemp(pattern.data()));
            dir = pattern;
            db = (dir / "store.db").string();
        }
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Another store on the same database, as a second server process has.
    std::unique_ptr<server::Storage> Open() const {
        std::string error;
        auto storage = GetParam() == Kind::Postgres ? server::OpenPostgresStorage(db, 16, error)
                                                    : server::OpenSqliteStorage(db, error);
        EXPECT_TRUE(storage) << error;
        return storage;
    }

    // SQL from a connection of its own, outside the stores.
    void Exec(const std::string& sql) const {
        if (GetParam() == Kind::Postgres) {
            std::string error;
            ASSERT_TRUE(PostgresCluster::Shared().Exec(db, sql, error)) << error;
            return;
        }
        sqlite3* conn = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &conn), SQLITE_OK);
        char* message = nullptr;
        int rc = sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, &message);
        std::string text = message ? message : "";
        sqlite3_free(message);
        sqlite3_close(conn);
        ASSERT_EQ(rc, SQLITE_OK) << text;
    }
    std::string Query(const std::string& sql) const {
        if (GetParam() == Kind::Postgres) return PostgresCluster::Shared().Query(db, sql);
        return servertest::SqliteValue(db, sql);
    }

    std::int64_t AddPlayer(server::Storage& storage, const std::string& udid) {
        std::int64_t id = 0;
        storage.Run([&](server::StorageSession& session) {
            server::PlayerRecord player;
            player.udid = udid;
            id = session.InsertPlayer(player);
        });
        return id;
    }

    fs::path dir;
    std::string db;
};

TEST_P(Store, ConcurrentTransactionsAreDurableWhenRunReturnsAndFailAlone) {
    auto storage = Open();
    ASSERT_TRUE(storage);
    constexpr int kThreads = 48;
    std::vector<std::string> seenAfterReturn(kThreads);
    std::vector<int> failures(kThreads, 0);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            std::string udid = "device-" + std::to_string(i);
            try {
                storage->Run([&](server::StorageSession& session) {
                    server::PlayerRecord player;
                    player.udid = udid;
                    player.id = session.InsertPlayer(player);
                    player.chips = Micros::Whole(10);
                    session.UpdatePlayer(player);
                    session.InsertEvent(player.id, "test", "{}", 1, 1000);
                    // Every third request fails after writing: none of its writes may stay.
                    if (i % 3 == 0) throw std::runtime_error("refused");
                });
            } catch (const std::runtime_error&) {
                failures[std::size_t(i)] = 1;
            }
            seenAfterReturn[std::size_t(i)] = Query("SELECT count(*) FROM players WHERE udid = '" + udid + "'");
        });
    }
    go = true;
    for (auto& t : threads) t.join();

    for (int i = 0; i < kThreads; ++i) {
        bool fails = i % 3 == 0;
        EXPECT_EQ(failures[std::size_t(i)], fails ? 1 : 0) << "request " << i;
        EXPECT_EQ(seenAfterReturn[std::size_t(i)], fails ? "0" : "1") << "request " << i;
    }
    storage->Run([&](server::StorageSession& session) {
        for (int i = 0; i < kThreads; ++i) {
            auto player = session.FindPlayerByUdid("device-" + std::to_string(i));
            ASSERT_EQ(player.has_value(), i % 3 != 0) << "request " << i;
            if (player) {
                EXPECT_EQ(player->chips, Micros::Whole(10));
            }
        }
    });
    EXPECT_EQ(Query("SELECT count(*) FROM events"), std::to_string(kThreads - (kThreads + 2) / 3));
}

TEST_P(Store, ATransactionCannotWaitForAnother) {
    auto storage = Open();
    ASSERT_TRUE(storage);
    EXPECT_THROW(storage->Run([&](server::StorageSession&) { storage->Run([](server::StorageSession&) {}); }),
                 std::logic_error);
    // The store still works afterwards.
    bool ran = false;
    storage->Run([&](server::StorageSession& session) { ran = !session.FindPlayerById(1).has_value(); });
    EXPECT_TRUE(ran);
}

TEST_P(Store, OnePlayerChangedThroughTwoStoresAtOnceLosesNoUpdate) {
    auto first = Open(), second = Open();
    ASSERT_TRUE(first && second);
    std::int64_t id = AddPlayer(*first, "shared");
    constexpr int kThreads = 8, kRounds = 25;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            server::Storage& storage = t % 2 ? *first : *second;
            while (!go.load()) std::this_thread::yield();
            for (int r = 0; r < kRounds; ++r) {
                storage.Run([&](server::StorageSession& session) {
                    auto player = session.FindPlayerById(id);
                    ASSERT_TRUE(player);
                    player->money += Micros::Units(10'000);
                    ++player->diceExtra;
                    session.UpdatePlayer(*player);
                });
            }
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    first->Run([&](server::StorageSession& session) {
        auto player = session.FindPlayerById(id);
        EXPECT_EQ(player->money, Micros::Units(10'000).Times(kThreads * kRounds));
        EXPECT_EQ(player->diceExtra, kThreads * kRounds);
    });
}

TEST_P(Store, AReportRacingThroughTwoStoresIsKeptOnce) {
    auto first = Open(), second = Open();
    ASSERT_TRUE(first && second);
    std::int64_t id = AddPlayer(*first, "racer");
    // No player lock here: only the key on player and guid keeps the second copy out.
    constexpr int kThreads = 8;
    std::atomic<int> kept{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            server::Storage& storage = t % 2 ? *first : *second;
            while (!go.load()) std::this_thread::yield();
            for (std::int64_t guid = 1; guid <= 20; ++guid) {
                bool inserted = false;
                storage.Run([&](server::StorageSession& session) {
                    inserted = false;
                    if (session.IsReportHandled(id, guid)) return;
                    server::ReportRecord report;
                    report.playerId = id;
                    report.guid = guid;
                    report.credited = true;
                    session.InsertReport(report);
                    inserted = true;
                });
                if (inserted) ++kept;
            }
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(kept.load(), 20);
    EXPECT_EQ(Query("SELECT count(*) FROM reports"), "20");
}

// The lookup a request with reports starts with: its player, and which of
// its reports are known already, as of the moment the player's lock is held.
TEST_P(Store, AReportRequestFindsItsPlayerAndTheReportsKeptBefore) {
    auto first = Open(), second = Open();
    ASSERT_TRUE(first && second);
    std::int64_t id = 0, other = 0;
    first->Run([&](server::StorageSession& session) {
        server::PlayerRecord player;
        player.udid = "finder";
        player.tokenHash = "hash-finder";
        id = session.InsertPlayer(player);
        player.udid = "other";
        player.tokenHash = "hash-other";
        other = session.InsertPlayer(player);
        for (auto [owner, guid] : {std::pair{id, 2}, {id, 4}, {other, 3}}) {
            server::ReportRecord report;
            report.playerId = owner;
            report.guid = guid;
            session.InsertReport(report);
        }
    });
    struct Case {
        const char* tokenHash;
        std::vector<std::int64_t> guids;
        bool found;
        std::vector<std::int64_t> handled;
    };
    const Case cases[] = {
        {"hash-finder", {1, 2, 3, 4, 5}, true, {2, 4}},  // another player's guid 3 is not this one's
        {"hash-finder", {}, true, {}},
        {"hash-other", {2, 3}, true, {3}},
        {"hash-nobody", {2, 3}, false, {}},
        {"", {2}, false, {}},
    };
    for (const Case& c : cases) {
        second->Run([&](server::StorageSession& session) {
            std::vector<std::int64_t> handled{99};  // left over from an earlier run of the work
            auto player = session.FindPlayerWithReports(c.tokenHash, c.guids, handled);
            std::sort(handled.begin(), handled.end());
            EXPECT_EQ(player.has_value(), c.found) << c.tokenHash;
            if (player) {
                EXPECT_EQ(player->id, c.tokenHash == std::string("hash-finder") ? id : other);
            }
            EXPECT_EQ(handled, c.handled) << c.tokenHash;
        });
    }

    // Racing through both stores, each request must see the reports of the one
    // that held the player before it: then none collides with the key and is
    // run again.
    constexpr int kThreads = 8, kGuids = 20;
    std::atomic<int> runs{0}, kept{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            server::Storage& storage = t % 2 ? *first : *second;
            while (!go.load()) std::this_thread::yield();
            for (std::int64_t guid = 100; guid < 100 + kGuids; ++guid) {
                bool inserted = false;
                storage.Run([&](server::StorageSession& session) {
                    ++runs;
                    inserted = false;
                    std::vector<std::int64_t> handled;
                    auto player = session.FindPlayerWithReports("hash-finder", {guid}, handled);
                    ASSERT_TRUE(player);
                    if (!handled.empty()) return;
                    server::ReportRecord report;
                    report.playerId = player->id;
                    report.guid = guid;
                    session.InsertReport(report);
                    inserted = true;
                });
                if (inserted) ++kept;
            }
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(kept.load(), kGuids);
    EXPECT_EQ(runs.load(), kThreads * kGuids);
}

TEST_P(Store, PlayerEventHistoriesKeepTheNewestOfEachKind) {
    auto storage = Open();
    ASSERT_TRUE(storage);
    std::int64_t one = AddPlayer(*storage, "one"), two = AddPlayer(*storage, "two");
    storage->Run([&](server::StorageSession& session) {
        for (int i = 0; i < 7; ++i) session.InsertEvent(one, "watch_ad", std::to_string(i), 10 + i, 3);
        session.InsertEvent(two, "watch_ad", "x", 20, 3);
        session.InsertEvent(one, "turntable_close", "y", 21, 3);
    });
    const std::string mine = "FROM events WHERE player_id = " + std::to_string(one) + " AND kind = 'watch_ad'";
    EXPECT_EQ(Query("SELECT count(*) " + mine), "3");
    EXPECT_EQ(Query("SELECT min(payload) " + mine), "4");
    EXPECT_EQ(Query("SELECT count(*) FROM events"), "5");
}

TEST_P(Store, KeysAreClaimedOnceAndDeviceHistoriesKeepTheNewest) {
    auto storage = Open();
    ASSERT_TRUE(storage);
    std::vector<bool> claims;
    storage->Run([&](server::StorageSession& session) {
        claims = {session.ClaimOnce("form:a", 1000), session.ClaimOnce("form:a", 1001), session.ClaimOnce("form:b", 1002)};
        for (int i = 0; i < 7; ++i) session.InsertDeviceEvent("login", "dev-1", std::to_string(i), 10 + i, 3);
        session.InsertDeviceEvent("login", "dev-2", "x", 20, 3);
        session.InsertDeviceEvent("ad", "dev-1", "y", 21, 3);
    });
    EXPECT_EQ(claims, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Query("SELECT count(*) FROM events WHERE device = 'dev-1' AND kind = 'login'"), "3");
    EXPECT_EQ(Query("SELECT min(payload) FROM events WHERE device = 'dev-1' AND kind = 'login'"), "4");
    EXPECT_EQ(Query("SELECT count(*) FROM events"), "5");
    // Two days on, an old key is forgotten and can be claimed again.
    bool again = false;
    storage->Run([&](server::StorageSession& session) { again = session.ClaimOnce("form:a", 1000 + 3 * 86400); });
    EXPECT_TRUE(again);
}

TEST_P(Store, StoresOpenedTogetherMigrateOnce) {
    std::vector<std::unique_ptr<server::Storage>> stores(4);
    std::vector<std::thread> threads;
    for (auto& store : stores) threads.emplace_back([&] { store = Open(); });
    for (auto& t : threads) t.join();
    for (auto& store : stores) EXPECT_TRUE(store);
    EXPECT_EQ(AddPlayer(*stores[0], "after"), 1);
}

// A database from before amounts were whole millionths: dollars and coins in
// float columns, some of them drifted float sums.
TEST_P(Store, FloatAmountsMoveToExactMillionths) {
    bool postgres = GetParam() == Kind::Postgres;
    std::string versionOne = postgres ? server::Migrations()[0].postgres : server::Migrations()[0].sqlite;
    versionOne += R"sql(
INSERT INTO players (id, udid, chips, money, last_guid, fruits) VALUES
  (1, 'drifted', 1530.0000000002, 9.989999999999831, 77, '{"2003":4}'),
  (2, 'exact', 0.07, 1234567.891234, 0, '{}'),
  (3, 'half', 2.0000005, 0.0000004999, 0, '{}');
INSERT INTO withdrawals (player_id, cash_id, freeze_type, freeze_amount, address, status, created_at,
                         updated_at, currency, name, out_amount)
  VALUES (1, 3, 1, 0.30000000000000004, 'me@example.com', 1, 5, 5, 'USD', '$0.3', 0.3);
)sql";
    versionOne += postgres ? "CREATE TABLE schema_version (version INTEGER NOT NULL);"
                             "INSERT INTO schema_version VALUES (1);"
                           : "PRAGMA user_version = 1;";
    Exec(versionOne);

    auto migrated = Open();
    ASSERT_TRUE(migrated);
    migrated->Run([&](server::StorageSession& session) {
        struct Expected {
            const char* udid;
            std::int64_t chips, money;
        };
        for (const Expected& e : {Expected{"drifted", 1'530'000'000, 9'990'000},
                                  Expected{"exact", 70'000, 1'234'567'891'234},
                                  Expected{"half", 2'000'001, 0}}) {
            auto player = session.FindPlayerByUdid(e.udid);
            ASSERT_TRUE(player) << e.udid;
            EXPECT_EQ(player->chips, Micros::Units(e.chips)) << e.udid;
            EXPECT_EQ(player->money, Micros::Units(e.money)) << e.udid;
        }
        auto drifted = session.FindPlayerByUdid("drifted");
        EXPECT_EQ(drifted->lastGuid, 77);
        EXPECT_EQ(drifted->fruitsJson, R"({"2003":4})");
        auto withdrawals = session.ListWithdrawals(drifted->id);
        ASSERT_EQ(withdrawals.size(), 1u);
        EXPECT_EQ(withdrawals[0].freezeAmount, Micros::Units(300'000));
        EXPECT_EQ(withdrawals[0].outAmount, Micros::Units(300'000));
        EXPECT_EQ(withdrawals[0].address, "me@example.com");

        // Amounts past what a double holds to the millionth stay exact from here on.
        server::PlayerRecord rich;
        rich.udid = "rich";
        rich.money = Micros::Units(9'007'199'254'740'993);
        rich.id = session.InsertPlayer(rich);
        EXPECT_EQ(session.FindPlayerById(rich.id)->money, rich.money);
    });
    migrated.reset();

    // Reopening finds nothing left to do; the float columns are gone.
    migrated = Open();
    ASSERT_TRUE(migrated);
    std::string columns = postgres ? "SELECT count(*) FROM information_schema.columns WHERE table_name = "
                                     "'players' AND column_name IN ('money', 'chips')"
                                   : "SELECT count(*) FROM pragma_table_info('players') WHERE name IN "
                                     "('money', 'chips')";
    EXPECT_EQ(Query(columns), "0");
    EXPECT_EQ(Query("SELECT money_micros FROM players WHERE udid = 'drifted'"), "9990000");
}

TEST_P(Store, ADatabaseFromANewerServerIsRefused) {
    Exec(GetParam() == Kind::Postgres
             ? "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (999);"
             : "PRAGMA user_version = 999;");
    std::string error;
    auto storage = GetParam() == Kind::Postgres ? server::OpenPostgresStorage(db, 2, error)
                                                : server::OpenSqliteStorage(db, error);
    EXPECT_FALSE(storage);
    EXPECT_NE(error.find("999"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(BothStores, Store, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& info) { return info.param == Kind::Sqlite ? "Sqlite" : "Postgres"; });

class PostgresStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cluster.Running()) << cluster.Error();
        db = cluster.CreateDatabase();
        std::string error;
        storage = server::OpenPostgresStorage(db, 4, error);
        ASSERT_TRUE(storage) << error;
    }
    PostgresCluster& cluster = PostgresCluster::Shared();
    std::string db;
    std::unique_ptr<server::Storage> storage;
};

TEST_F(PostgresStore, ALostConnectionFailsOneRequestAndIsReplaced) {
    auto addPlayer = [&](const std::string& udid) {
        storage->Run([&](server::StorageSession& session) {
            server::PlayerRecord player;
            player.udid = udid;
            session.InsertPlayer(player);
        });
    };
    addPlayer("before");
    EXPECT_TRUE(storage->Reachable());
    std::string error;
    ASSERT_TRUE(cluster.Exec(cluster.Uri("postgres"),
                             "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                             "WHERE application_name = 'vexel-server'",
                             error))
        << error;
    EXPECT_THROW(addPlayer("lost"), std::runtime_error);
    addPlayer("after");
    EXPECT_EQ(cluster.Query(db, "SELECT string_agg(udid, ',' ORDER BY id) FROM players"), "before,after");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // past the cached health answer
    EXPECT_TRUE(storage->Reachable());
}

// One player's requests take turns before they reach the database; other
// players' go ahead meanwhile.
TEST_F(PostgresStore, RequestsOfOnePlayerTakeTurnsAndOthersDoNotWait) {
    constexpr int kThreads = 8, kRounds = 10;
    std::atomic<int> inside{0}, most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int r = 0; r < kRounds; ++r) {
                storage->RunFor("player-1", [&](server::StorageSession& session) {
                    int now = ++inside;
                    int seen = most.load();
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {}
                    session.IsReportHandled(1, r);  // a round trip, for the others to catch up
                    --inside;
                });
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(most.load(), 1);

    // Player 2's request waits inside its transaction for player 3's to start.
    std::atomic<bool> thirdStarted{false}, secondSawIt{false};
    std::thread second([&] {
        storage->RunFor("player-2", [&](server::StorageSession&) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!thirdStarted && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            secondSawIt = thirdStarted.load();
        });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    storage->RunFor("player-3", [&](server::StorageSession&) { thirdStarted = true; });
    second.join();
    EXPECT_TRUE(secondSawIt);
    // A turn cannot be asked for from inside a transaction.
    storage->Run([&](server::StorageSession&) {
        EXPECT_THROW(storage->RunFor("player-1", [](server::StorageSession&) {}), std::logic_error);
    });
}

TEST_F(PostgresStore, HealthSaysWhetherTheDatabaseAnswers) {
    servertest::RunningServer running(std::nullopt, 4, {}, db);
    ASSERT_TRUE(running.started) << running.startError;
    servertest::BackendClient client(running.backend.GamePort());
    EXPECT_EQ(client.GetRaw("/health").status, 200);

    std::size_t from = db.find("@/") + 2;
    std::string name = db.substr(from, db.find('?') - from), error;
    auto allow = [&](bool on) {
        ASSERT_TRUE(cluster.Exec(cluster.Uri("postgres"),
                                 "ALTER DATABASE " + name + " WITH ALLOW_CONNECTIONS " + (on ? "true" : "false"),
                                 error))
            << error;
    };
    allow(false);
    ASSERT_TRUE(cluster.Exec(cluster.Uri("postgres"),
                             "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name + "'",
                             error))
        << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // past the cached answer
    auto down = client.GetRaw("/health");
    EXPECT_EQ(down.status, 503);
    EXPECT_EQ(down.text, "database unreachable");
    auto refused = client.Post("/api/user/guest", {{"udid", "while-down"}, {"version", "3"}});
    EXPECT_EQ(refused.body["code"], 1500) << refused.text;

    allow(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(client.GetRaw("/health").status, 200);
    auto back = client.Post("/api/user/guest", {{"udid", "after"}, {"version", "3"}});
    EXPECT_EQ(back.body["code"], 0) << back.text;
}

TEST(PostgresUri, APasswordInTheUriIsRefusedWithoutShowingIt) {
    for (const char* uri : {"postgresql://vexel:hunter2@localhost/db", "postgres:///db?password=hunter2"}) {
        std::string error;
        EXPECT_FALSE(server::OpenPostgresStorage(uri, 1, error)) << uri;
        EXPECT_NE(error.find("PGPASSWORD"), std::string::npos) << error;
        EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(server::OpenPostgresStorage("postgresql://[bad", 1, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(server::IsPostgresUri("postgresql://x/y"));
    EXPECT_FALSE(server::IsPostgresUri("postgresql.db"));
}

}  // namespace
