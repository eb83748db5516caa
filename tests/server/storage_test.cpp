// The SQLite store under concurrent requests: transactions handed in together
// are committed together, yet each one still stands or falls alone, and a
// request is let go only once its writes are in the file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/storage.hpp"

namespace {

namespace fs = std::filesystem;

class SqliteStore : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vexel-storage-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "store.db").string();
        std::string error;
        storage = server::OpenSqliteStorage(path, error);
        ASSERT_TRUE(storage) << error;
    }
    void TearDown() override {
        storage.reset();
        fs::remove_all(dir);
    }

    // Counts from a connection of its own, as another process would see the file.
    int PlayersInFile(const std::string& udid) const {
        sqlite3* db = nullptr;
        int count = -1;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*) FROM players WHERE udid = ?1", -1, &stmt, nullptr);
            sqlite3_bind_text(stmt, 1, udid.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW) count = sqlite3_column_int(stmt, 0);
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return count;
    }

    fs::path dir;
    std::string path;
    std::unique_ptr<server::Storage> storage;
};

TEST_F(SqliteStore, ConcurrentTransactionsAreDurableWhenRunReturnsAndFailAlone) {
    constexpr int kThreads = 48;
    std::vector<int> seenAfterReturn(kThreads, -1);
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
                    player.chips = server::Micros::Whole(10);
                    session.UpdatePlayer(player);
                    session.InsertEvent(player.id, "test", "{}", 1);
                    // Every third request fails after writing: none of its writes may stay.
                    if (i % 3 == 0) throw std::runtime_error("refused");
                });
            } catch (const std::runtime_error&) {
                failures[std::size_t(i)] = 1;
            }
            seenAfterReturn[std::size_t(i)] = PlayersInFile(udid);
        });
    }
    go = true;
    for (auto& t : threads) t.join();

    for (int i = 0; i < kThreads; ++i) {
        bool fails = i % 3 == 0;
        EXPECT_EQ(failures[std::size_t(i)], fails ? 1 : 0) << "request " << i;
        EXPECT_EQ(seenAfterReturn[std::size_t(i)], fails ? 0 : 1) << "request " << i;
    }
    int events = -1;
    storage->Run([&](server::StorageSession& session) {
        events = 0;
        for (int i = 0; i < kThreads; ++i) {
            auto player = session.FindPlayerByUdid("device-" + std::to_string(i));
            ASSERT_EQ(player.has_value(), i % 3 != 0) << "request " << i;
            if (player) {
                EXPECT_EQ(player->chips, server::Micros::Whole(10));
                ++events;
            }
        }
    });
    EXPECT_EQ(events, kThreads - (kThreads + 2) / 3);
}

TEST_F(SqliteStore, ATransactionCannotWaitForAnother) {
    EXPECT_THROW(storage->Run([&](server::StorageSession&) { storage->Run([](server::StorageSession&) {}); }),
                 std::logic_error);
    // The store still works afterwards.
    bool ran = false;
    storage->Run([&](server::StorageSession& session) { ran = !session.FindPlayerById(1).has_value(); });
    EXPECT_TRUE(ran);
}

// A file written before amounts were whole millionths: dollars and coins in
// REAL columns, some of them drifted float sums.
const char* const kVersionOneFile = R"sql(
CREATE TABLE players (
  id INTEGER PRIMARY KEY, udid TEXT NOT NULL UNIQUE, token_hash TEXT NOT NULL DEFAULT '',
  token_salt TEXT NOT NULL DEFAULT '', chips REAL NOT NULL DEFAULT 0, money REAL NOT NULL DEFAULT 0,
  is_organic TEXT NOT NULL DEFAULT '1', media_source TEXT NOT NULL DEFAULT '',
  last_guid INTEGER NOT NULL DEFAULT 0, dice_lifestamp INTEGER NOT NULL DEFAULT 0,
  dice_extra INTEGER NOT NULL DEFAULT 0, day INTEGER NOT NULL DEFAULT 0,
  ad_refills_left INTEGER NOT NULL DEFAULT 0, lucky_count INTEGER NOT NULL DEFAULT 0,
  lucky_status INTEGER NOT NULL DEFAULT 0, free_turntable_used INTEGER NOT NULL DEFAULT 0,
  fixed_rewards_paid INTEGER NOT NULL DEFAULT 0, fruits TEXT NOT NULL DEFAULT '{}',
  idfa TEXT NOT NULL DEFAULT '', appsflyer_id TEXT NOT NULL DEFAULT '', bundle_id TEXT NOT NULL DEFAULT '',
  device_info TEXT NOT NULL DEFAULT '', language TEXT NOT NULL DEFAULT '', timezone TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL DEFAULT 0);
CREATE INDEX players_token ON players(token_hash) WHERE token_hash <> '';
CREATE TABLE reports (
  player_id INTEGER NOT NULL REFERENCES players(id), guid INTEGER NOT NULL, origin INTEGER NOT NULL,
  credited INTEGER NOT NULL, reason TEXT NOT NULL, body TEXT NOT NULL, handled_at INTEGER NOT NULL,
  PRIMARY KEY (player_id, guid)) WITHOUT ROWID;
CREATE TABLE withdrawals (
  id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players(id), cash_id INTEGER NOT NULL,
  freeze_type INTEGER NOT NULL, freeze_amount REAL NOT NULL, address TEXT NOT NULL, status INTEGER NOT NULL,
  created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, currency TEXT NOT NULL, name TEXT NOT NULL,
  out_amount REAL NOT NULL);
CREATE INDEX withdrawals_player ON withdrawals(player_id, id);
CREATE TABLE events (
  id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL, kind TEXT NOT NULL, payload TEXT NOT NULL,
  at INTEGER NOT NULL);
INSERT INTO players (id, udid, chips, money, last_guid, fruits) VALUES
  (1, 'drifted', 1530.0000000002, 9.989999999999831, 77, '{"2003":4}'),
  (2, 'exact', 0.07, 1234567.891234, 0, '{}'),
  (3, 'half', 2.0000005, 0.0000004999, 0, '{}');
INSERT INTO withdrawals (player_id, cash_id, freeze_type, freeze_amount, address, status, created_at,
                         updated_at, currency, name, out_amount)
  VALUES (1, 3, 1, 0.30000000000000004, 'me@example.com', 1, 5, 5, 'USD', '$0.3', 0.3);
PRAGMA user_version = 1;
)sql";

TEST_F(SqliteStore, AFileWithFloatAmountsMovesToExactMillionths) {
    std::string old = (dir / "old.db").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(old.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kVersionOneFile, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    std::string error;
    auto migrated = server::OpenSqliteStorage(old, error);
    ASSERT_TRUE(migrated) << error;
    using server::Micros;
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

    // Reopening finds nothing left to do, and the columns hold integers.
    migrated = server::OpenSqliteStorage(old, error);
    ASSERT_TRUE(migrated) << error;
    migrated.reset();
    ASSERT_EQ(sqlite3_open(old.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT (SELECT group_concat(DISTINCT typeof(money_micros) || typeof(chips_micros)) FROM players), "
                       "(SELECT typeof(freeze_amount_micros) || typeof(out_amount_micros) FROM withdrawals), "
                       "(SELECT count(*) FROM pragma_table_info('players') WHERE name IN ('money', 'chips'))",
                       -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "integerinteger");
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), "integerinteger");
    EXPECT_EQ(sqlite3_column_int(stmt, 2), 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

}  // namespace
