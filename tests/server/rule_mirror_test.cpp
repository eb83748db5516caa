// What a script gets from a fresh account when it sends reports no game could
// make, against a real server on loopback: prop-time dollars with no prop
// time, spins after prop-time shots, a wheel that always lands on balls, and
// refused reports that would fill the store. A fair game's reports, sent the
// same way, are credited in full.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "backend_client.hpp"
#include "server/rule_state.hpp"

namespace {

using common::Json;
using servertest::BackendClient;
using servertest::RunningServer;

Json Prize(int type, const std::string& amount, int level = 0) {
    return {{"type", type}, {"amount", amount}, {"fixed_num", 0}, {"level", level}};
}

// A shot outside prop time pays coins only; one in prop time (or the one that
// starts it) carries a dollar amount too, as the game sends them.
Json Shot(int guid, int bubbles, const char* dollars = nullptr) {
    Json prizes = Json::array({Prize(2, std::to_string(bubbles * 10))});
    if (dollars) prizes.push_back(Prize(1, dollars));
    return {{"guid", guid}, {"origin", 1}, {"bubble_num", bubbles}, {"free_turntable", 0}, {"rewards", prizes}};
}

Json Spin(int guid, Json prize) {
    return {{"guid", guid}, {"origin", 2}, {"bubble_num", 0}, {"free_turntable", 0},
            {"rewards", Json::array({std::move(prize)})}};
}

server::ServerConfig Bundled() {
    server::ServerConfig config;
    std::string error;
    EXPECT_TRUE(server::LoadBundledConfig(config, error)) << error;
    return config;
}

class RuleMirror : public ::testing::Test {
protected:
    explicit RuleMirror(server::ServerConfig config = Bundled())
        : dir(std::filesystem::temp_directory_path() /
              ("vexel-rules-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          server(Prepared(dir, std::move(config)), 4, {}, (dir / "store.db").string()) {}
    ~RuleMirror() override { std::filesystem::remove_all(dir); }

    static server::ServerConfig Prepared(const std::filesystem::path& at, server::ServerConfig config) {
        std::filesystem::remove_all(at);
        std::filesystem::create_directories(at);
        return config;
    }

    void SetUp() override {
        ASSERT_TRUE(server.started) << server.startError;
        client = std::make_unique<BackendClient>(server.backend.GamePort());
        auto login = client->Post("/api/user/guest", {{"timestamp", Now()}, {"udid", "script"}, {"version", "3"}});
        ASSERT_EQ(login.body["code"], 0) << login.text;
        id = std::to_string(login.body["data"]["user_id"].get<std::int64_t>());
        token = login.body["data"]["authorization"].get<std::string>();
    }

    std::string Now() const { return std::to_string(server.now.load()); }

    // Sends `reports` a hundred at a time, as a script would.
    void Send(const Json& reports) {
        for (std::size_t at = 0; at < reports.size(); at += 100) {
            Json part(Json::value_t::array);
            for (std::size_t i = at; i < std::min(reports.size(), at + 100); ++i) part.push_back(reports[i]);
            auto reply = client->Post("/api/reward/handle", {{"rewards", part.dump()}}, token);
            ASSERT_EQ(reply.body["code"], 0) << reply.text;
            ASSERT_EQ(reply.body["data"]["success_guid"].size(), part.size()) << "every report is confirmed";
        }
    }

    struct Balances {
        double money = 0, chips = 0;
        int balls = 0;
    };
    Balances State() {
        auto reply = client->Post("/api/user/auto_login", {{"timestamp", Now()}, {"udid", "script"}, {"version", "3"}},
                                  token);
        const Json& d = reply.body["data"];
        return {std::stod(common::TextForm(d["balance"]["money"])), std::stod(common::TextForm(d["balance"]["chips"])),
                d["physical_strength"]["physical_strength"].get<int>()};
    }

    // The shots that earn prop time fairly: one-bubble shots earn the most
    // points (5), so twenty of them reach 100, and the twentieth starts it.
    static void EarnPropTime(Json& reports, int& guid) {
        for (int i = 0; i < 19; ++i) reports.push_back(Shot(guid++, 1));
        reports.push_back(Shot(guid++, 1, "0"));
    }

    std::filesystem::path dir;
    RunningServer server;
    std::unique_ptr<BackendClient> client;
    std::string id, token;
};

TEST_F(RuleMirror, DollarsArePaidOnlyForShotsInPropTime) {
    const struct {
        const char* what;
        int shots;          // prop-shaped shots of 300 bubbles claiming $3
        bool earnFirst;     // the shots that start prop time come first
        double money;
    } cases[] = {
        {"one claim on a new account", 1, false, 0},
        {"the thirty starting balls", 30, false, 0},
        {"after the shots that earn prop time", 1, true, 3},
    };
    int guid = 1;
    for (const auto& c : cases) {
        Json reports = Json::array();
        if (c.earnFirst) EarnPropTime(reports, guid);
        for (int i = 0; i < c.shots; ++i) reports.push_back(Shot(guid++, 300, "3"));
        Send(reports);
        EXPECT_EQ(State().money, c.money) << c.what;
    }
}

TEST_F(RuleMirror, AFairPropTimePaysItsDollarsAndEndsWithTheBar) {
    Json reports = Json::array();
    int guid = 1;
    EarnPropTime(reports, guid);
    for (int i = 0; i < 5; ++i) reports.push_back(Shot(guid++, 10, "0.1"));
    // The bar ran out: the next shot outside prop time carries dollars no more.
    reports.push_back(Shot(guid++, 10));
    reports.push_back(Shot(guid++, 10, "0.1"));
    Send(reports);
    EXPECT_DOUBLE_EQ(State().money, 0.5);
}

class ManyBalls : public RuleMirror {
protected:
    ManyBalls() : RuleMirror(WithBalls(1000)) {}
    static server::ServerConfig WithBalls(int balls) {
        server::ServerConfig config = Bundled();
        config.maxBalls = balls;
        return config;
    }
};

TEST_F(ManyBalls, APropTimeHoldsNoMoreShotsThanItsMinuteCanSettle) {
    Json reports = Json::array();
    int guid = 1;
    EarnPropTime(reports, guid);
    for (int i = 0; i < 200; ++i) reports.push_back(Shot(guid++, 10, "0.1"));
    Send(reports);
    // The prop time's own shots, and the one after the bar that carries what broke last.
    EXPECT_DOUBLE_EQ(State().money, (server::kMaxPropTimeShots + 1) * 0.1);
}

TEST_F(RuleMirror, PropTimeShotsNeverPayForASpin) {
    Json reports = Json::array();
    int guid = 1;
    EarnPropTime(reports, guid);
    for (int i = 0; i < 5; ++i) {
        reports.push_back(Shot(guid++, 7, "0.07"));
        reports.push_back(Spin(guid++, Prize(1, "5", 3)));
    }
    Send(reports);
    EXPECT_DOUBLE_EQ(State().money, 0.35) << "the prop-time dollars, and no spin";

    // Outside prop time a shot of seven pays for one.
    Send(Json::array({Shot(guid, 7), Spin(guid + 1, Prize(1, "5", 3))}));
    EXPECT_DOUBLE_EQ(State().money, 5.35);
}

class Review : public RuleMirror {
protected:
    Review() : RuleMirror(ReviewConfig()) {}
    // A $1 offer to cash out, balls for long runs, and a ball cap the loop meets.
    static server::ServerConfig ReviewConfig() {
        server::ServerConfig config = servertest::CashoutConfig();
        config.maxBalls = 1000;
        config.dailyCaps.balls = 200;
        return config;
    }

    // The status of a new withdrawal of the cheapest offer.
    int WithdrawalStatus() {
        EXPECT_EQ(servertest::RequestWithdrawal(*client, id, token, server.now.load(), 7), 303);
        auto history = client->Post("/api/withdraw/history", {}, token);
        return history.body["data"][0]["status"].get<int>();
    }
};

TEST_F(Review, AWheelThatAlwaysLandsOnBallsIsHeldForReview) {
    // Before the loop the account cashes out as any other does.
    EXPECT_EQ(WithdrawalStatus(), 1);
    Json reports = Json::array();
    int guid = 1;
    for (int i = 0; i < 200; ++i) {
        reports.push_back(Shot(guid++, 7));
        reports.push_back(Spin(guid++, Prize(1001, "5")));
    }
    Send(reports);
    EXPECT_LE(State().balls, 1000 + 200) << "balls are capped at 200 a day here";
    EXPECT_EQ(WithdrawalStatus(), 103) << "the next withdrawal waits for review";
}

TEST_F(Review, ShotsThatEachClearAFullBoardAreHeldForReview) {
    const struct {
        int bubbles;
        int status;
    } cases[] = {{20, 1}, {300, 103}};
    int guid = 1;
    for (const auto& c : cases) {
        Json reports = Json::array();
        for (int i = 0; i < 150; ++i) reports.push_back(Shot(guid++, c.bubbles));
        Send(reports);
        EXPECT_EQ(WithdrawalStatus(), c.status) << c.bubbles << " bubbles a shot";
    }
}

TEST_F(RuleMirror, RefusedReportsKeepNoBody) {
    for (int request = 0; request < 20; ++request) {
        Json reports = Json::array();
        for (int i = 0; i < 100; ++i) {
            Json shot = Shot(request * 100 + i + 1, 300, "3");
            shot["rewards"][0]["amount"] = std::string(1000, '9');
            reports.push_back(shot);
        }
        Send(reports);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir / "store.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*), coalesce(sum(length(body) + length(reason)), 0) FROM reports",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(stmt, 0), 2000) << "each report is kept, so a resend is not credited twice";
    EXPECT_LT(sqlite3_column_int64(stmt, 1), 2000 * 100) << "with its outcome only";
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_EQ(State().money, 0);
}

}  // namespace
