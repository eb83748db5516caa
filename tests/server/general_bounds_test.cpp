// The general backend is unsigned and open to anyone: what it keeps is
// bounded, checked in the database file of a server on loopback.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "backend_client.hpp"

namespace {

using common::Json;
using servertest::BackendClient;

// Each test runs against its own server, started with small limits and a database in its own
// directory. The requests go in over HTTP, and Payloads then looks at what the server kept in the
// file.
class GeneralBounds : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name go into the path, so tests run side by side in
        // several processes don't share a database file.
        dir = std::filesystem::temp_directory_path() /
              ("vexel-general-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        server::ServerOptions options;
        options.signingKey = servertest::kKey;
        options.tokenSecret = "test-token-secret-0123456789abcdef";
        options.databasePath = (dir / "server.db").string();
        options.threadsPerListener = 2;
        options.logRequests = false;
        // Small enough to be reached with a few requests. The first test sends 10 in all and so
        // stays below the 40.
        options.generalLimits.eventsPerDevice = 5;
        options.generalLimits.requestsPerWindow = 40;
        std::string error;
        ASSERT_TRUE(backend.Start(options, error)) << error;
        client = std::make_unique<BackendClient>(backend.GeneralPort());
    }
    void TearDown() override {
        // The server stops before its directory goes, so it isn't still using the database file
        // when that is deleted.
        backend.Stop();
        std::filesystem::remove_all(dir);
    }

    // Returns the payloads of one kind, oldest first, over a read-only connection of its own
    // beside the running server. The tests call it right after a reply, so a row has to be
    // committed by then to be counted.
    std::vector<std::string> Payloads(const std::string& kind) {
        sqlite3* db = nullptr;
        sqlite3_open_v2((dir / "server.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT payload FROM events WHERE kind = ?1 ORDER BY id", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, kind.c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::string> out;
        while (sqlite3_step(stmt) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return out;
    }

    std::filesystem::path dir;
    server::ReferenceServer backend;
    std::unique_ptr<BackendClient> client;
};

TEST_F(GeneralBounds, KeepsOnlyTheGamesKeysClippedAndTheNewestPerDevice) {
    std::map<std::string, std::string> form{{"af_id", "device-a"}, {"idfa", std::string(5000, 'i')},
                                            {"version", "3"}, {"junk", std::string(100000, 'j')}};
    // Eight logins stamped 0 to 7 against a limit of five leave 3 to 7: kept[0] is stamp 3,
    // kept[4] is stamp 7, and kept[5] belongs to device-b.
    for (int i = 0; i < 8; ++i) {
        form["timestamp"] = std::to_string(i);
        ASSERT_EQ(client->PostForm("/api/login", form).body["code"], 0);
    }
    client->PostForm("/api/login", {{"af_id", "device-b"}, {"timestamp", "9"}});
    auto kept = Payloads("general_login");
    ASSERT_EQ(kept.size(), 6u) << "five of device-a, one of device-b";
    Json newest = Json::parse(kept[4]);
    EXPECT_EQ(newest["timestamp"], "7");
    EXPECT_FALSE(newest.contains("junk"));
    // A key the server knows is shortened, not dropped: 5000 characters go in and 256 stay.
    EXPECT_EQ(newest["idfa"].get<std::string>().size(), 256u);
    EXPECT_EQ(Json::parse(kept[0])["timestamp"], "3");

    // Each kind keeps the keys of its own request.
    client->PostForm("/api/ab_test_tag", {{"af_id", "device-a"}, {"test_no", "001"}, {"revenue", "5"}});
    // If no row was kept, at(0) throws and the test fails here.
    Json tag = Json::parse(Payloads("ab_test_tag").at(0));
    EXPECT_EQ(tag["test_no"], "001");
    EXPECT_FALSE(tag.contains("revenue"));
}

TEST_F(GeneralBounds, OneAddressHasAnAllowanceOfRequests) {
    int taken = 0;
    Json refusal;
    for (int i = 0; i < 60; ++i) {
        // A new af_id for each request keeps the limit of five events per device out of play, so
        // only the allowance of the shared address can refuse.
        auto reply = client->PostForm("/api/ad_worth", {{"af_id", "d" + std::to_string(i)}, {"ad_source", "mopub"}});
        if (reply.body["code"] == 0) ++taken;
        else refusal = reply.body;
    }
    EXPECT_EQ(taken, 40);
    EXPECT_EQ(refusal["code"], 1429);
    EXPECT_FALSE(refusal["message"].get<std::string>().empty());
    // The 20 refused requests leave no rows: the table holds as many as were answered with code 0.
    EXPECT_EQ(Payloads("ad_worth").size(), 40u);
}

}  // namespace
