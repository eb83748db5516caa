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
                    player.chips = 10;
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
                EXPECT_EQ(player->chips, 10);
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

}  // namespace
