// Attacks on the money paths, each against a real server on loopback: every
// one is refused or confirmed without credit, and the player's balance, balls
// and handled reports stay as they were.
#include <gtest/gtest.h>

#include "backend_client.hpp"
#include "common/sha1.hpp"

namespace {

using common::Json;
using servertest::BackendClient;
using servertest::RunningServer;

// The moment the tests take as now, in Unix seconds. The window test expects exactly 15 hours
// either side of it to be accepted, so the server under test has to run at this time.
constexpr std::int64_t kNow = 1'800'000'000;

// The parameters are Json and not numbers or strings, so a test can put a value of the wrong type
// or beyond 32 bits into any field.
Json Prize(Json type, Json amount, Json level = 0, Json fixedNum = 0) {
    return {{"type", std::move(type)}, {"amount", std::move(amount)}, {"fixed_num", std::move(fixedNum)},
            {"level", std::move(level)}};
}

// One entry of the rewards list. Shots are sent with origin 1 and spins with origin 2, as the two
// helpers below do.
Json Report(Json guid, Json origin, Json bubbles, Json freeSpin, Json prizes) {
    return {{"guid", std::move(guid)}, {"origin", std::move(origin)}, {"bubble_num", std::move(bubbles)},
            {"free_turntable", std::move(freeSpin)}, {"rewards", std::move(prizes)}};
}

// Pays no coins unless told to, so a test can supply shots for spins to use up without moving the
// balance. The amount is sent as text.
Json Shot(int guid, int bubbles, const char* coins = "0") {
    return Report(guid, 1, bubbles, 0, Json::array({Prize(2, coins)}));
}

// An ordinary spin paying $1 at level 1, which the bundled tables can draw.
Json Spin(int guid, int freeSpin = 0) { return Report(guid, 2, 0, freeSpin, Json::array({Prize(1, "1", 1)})); }

// Each test has its own server with device-1 logged in. Reports go in through Send, and State
// reads the result back through a login, so the checks see what the server stored and not just
// what it replied.
class MoneyGuard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.started) << server.startError;
        client = std::make_unique<BackendClient>(server.backend.GamePort());
        token = Login("device-1");
    }

    // Logs in as a guest and returns the authorization that stands for that player in later calls.
    // Another udid gives another player. The timestamp has to be close to the server's time, since
    // logins are dated too.
    std::string Login(const std::string& udid) {
        auto reply = client->Post("/api/user/guest", {{"timestamp", std::to_string(kNow)}, {"udid", udid}, {"version", "3"}});
        EXPECT_EQ(reply.body["code"], 0) << reply.text;
        return reply.body["data"]["authorization"].get<std::string>();
    }

    // The list travels as JSON text inside one field of the request. An empty `as` means the
    // fixture's own player.
    Json Send(const Json& reports, const std::string& as = "") {
        return client->Post("/api/reward/handle", {{"rewards", reports.dump()}}, as.empty() ? token : as).body;
    }

    // What the store holds for a player, as the login shows it.
    Json State(const std::string& as = "") {
        // The authorization alone picks the player: the udid is the same "x" whoever is asked
        // about.
        auto reply = client->Post("/api/user/auto_login", {{"timestamp", std::to_string(kNow)}, {"udid", "x"}, {"version", "3"}},
                                  as.empty() ? token : as);
        const Json& d = reply.body["data"];
        // The guid is 0 while no report of the player has been handled, and 100 once reports 1 to
        // 100 have been.
        return {{"balance", d["balance"]}, {"guid", d["guid"]}, {"balls", d["physical_strength"]["physical_strength"]},
                {"free", d["daily_free_turntable_status"]}};
    }

    // Declared before the client, so it is destroyed after it.
    RunningServer server;
    std::unique_ptr<BackendClient> client;
    std::string token;
};

TEST_F(MoneyGuard, SpinsWithNoShotToUseUpAreConfirmedAndNotCredited) {
    // The day's free spin first, then 40 spins that nothing paid for.
    Json spins = Json::array({Spin(1, 1)});
    for (int guid = 2; guid <= 41; ++guid) spins.push_back(Spin(guid));
    Json reply = Send(spins);
    ASSERT_EQ(reply["code"], 0) << reply.dump();
    // All 41 are confirmed although only the free spin pays, so being in success_guid doesn't mean
    // a report was credited.
    EXPECT_EQ(reply["data"]["success_guid"].size(), 41u);
    EXPECT_EQ(State()["balance"]["money"], 1);

    // Two shots of 7 and one of 6 bubbles pay for exactly two spins.
    Send(Json::array({Shot(50, 7), Shot(51, 6), Shot(52, 9), Spin(53), Spin(54), Spin(55)}));
    // Shots of 7, 6 and 9 bubbles come with three spins, and money goes from 1 to 3: one of the
    // spins finds no shot left to use up.
    EXPECT_EQ(State()["balance"]["money"], 3);
    // A shot's spin is its player's only.
    std::string other = Login("device-2");
    Send(Json::array({Shot(1, 7)}), other);
    // Device-2's shot of 7 is still unused at this point, yet it can't pay for a spin of device-1.
    Send(Json::array({Spin(60)}));
    EXPECT_EQ(State()["balance"]["money"], 3);
}

TEST_F(MoneyGuard, NumbersOutOfRangeOrInexactAmountsCreditNothing) {
    const Json before = State();
    // The large numbers are chosen to look valid once cut to 32 bits: 4294967297 would become 1,
    // 4294967299 would become 3, and -4294967295 would become 1 as well. The amounts test rounding
    // in the same way, as 1.0000004 rounded to the nearest millionth is exactly 1. Each value
    // therefore has to be checked before it is narrowed or rounded.
    const struct {
        const char* what;
        Json report;
    } cases[] = {
        {"origin beyond 32 bits", Report(1, 4294967297LL, 3, 0, Json::array({Prize(2, "90")}))},
        {"negative origin", Report(2, -4294967295LL, 3, 0, Json::array({Prize(2, "90")}))},
        {"bubble_num beyond 32 bits", Report(3, 1, 4294967299LL, 0, Json::array({Prize(2, "90")}))},
        {"free_turntable 2", Report(4, 2, 0, 2, Json::array({Prize(1, "1", 1)}))},
        {"free_turntable beyond 32 bits", Report(5, 2, 0, 4294967296LL, Json::array({Prize(1, "1", 1)}))},
        {"type beyond 32 bits", Report(6, 2, 0, 1, Json::array({Prize(4294967297LL, "1", 1)}))},
        {"table amount off by a hair", Report(7, 2, 0, 1, Json::array({Prize(1, "1.0000004", 1)}))},
        {"table amount as a number", Report(8, 2, 0, 1, Json::array({Prize(1, 1.0000049, 1)}))},
        {"coins a millionth over", Report(9, 1, 3, 0, Json::array({Prize(2, "90.0000049")}))},
        {"negative coins", Report(10, 1, 3, 0, Json::array({Prize(2, "-90")}))},
        {"huge coins", Report(11, 1, 3, 0, Json::array({Prize(2, "1e30")}))},
        {"half a ball", Report(12, 2, 0, 1, Json::array({Prize(1001, "0.5")}))},
        {"level beyond 32 bits", Report(13, 2, 0, 1, Json::array({Prize(1, "1", 4294967297LL)}))},
    };
    Json reports = Json::array();
    // Sent together, to show that bad reports don't fail the request: it answers 0 and confirms
    // all 13.
    for (const auto& c : cases) reports.push_back(c.report);
    Json reply = Send(reports);
    ASSERT_EQ(reply["code"], 0) << reply.dump();
    EXPECT_EQ(reply["data"]["success_guid"].size(), std::size(cases));
    Json after = State();
    EXPECT_EQ(after["balance"], before["balance"]);
    EXPECT_EQ(after["balls"], before["balls"]);
    EXPECT_EQ(after["free"], before["free"]) << "the free spin is still unused";

    // Each one alone, sent with a fresh guid, credits nothing either.
    int guid = 100;
    // In the batch a credit of 90 and one of -90 could cancel out, so each report is also tried
    // alone. The new guids, from 100 up, make sure that nothing is passed over just because its
    // guid was seen before.
    for (const auto& c : cases) {
        Json one = c.report;
        one["guid"] = guid++;
        Send(Json::array({one}));
        EXPECT_EQ(State()["balance"], before["balance"]) << c.what;
    }
}

TEST_F(MoneyGuard, TheLoginReportCreditsOnlyThePlayerOfTheAuthorization) {
    std::string victim = Login("device-2");
    auto loginReport = [&](const std::string& udid, const std::string& authorization, const Json& reports) {
        std::string ts = std::to_string(kNow);
        std::string sig = common::Sha1Hex(udid + servertest::kKey + ts, common::HexCase::Lower);
        return client->Post("/api/reward/login_handle",
                            {{"rewards", reports.dump()}, {"udid", udid}, {"timestamp", ts}, {"signature", sig}},
                            authorization, false).body;
    };
    // No authorization, a stale or a forged one: refused with the code the
    // game keeps its reports on (to send them once logged in), nothing
    // confirmed, nothing credited to anyone.
    for (const std::string& authorization : {std::string(), std::string("not-a-token"), victim + "x"}) {
        Json refused = loginReport("device-2", authorization, Json::array({Shot(1, 3, "90")}));
        EXPECT_EQ(refused["code"], 1002) << refused.dump();
        EXPECT_FALSE(refused["data"].contains("success_guid")) << refused.dump();
    }
    EXPECT_EQ(State(victim)["balance"]["chips"], 0);
    EXPECT_EQ(State(victim)["guid"], 0);
    // Sent again with the player's authorization, the same report is credited.
    loginReport("device-2", victim, Json::array({Shot(1, 3, "90")}));
    EXPECT_EQ(State(victim)["balance"]["chips"], 90);
    EXPECT_EQ(State(victim)["guid"], 1);

    // Another player's signature with one's own authorization credits oneself only.
    loginReport("device-2", token, Json::array({Shot(3, 3, "90")}));
    EXPECT_EQ(State()["balance"]["chips"], 90);
    EXPECT_EQ(State(victim)["balance"]["chips"], 90);
}

TEST_F(MoneyGuard, SignedRequestsMustBeDatedWithinFifteenHours) {
    // 54,000 seconds. Both ends belong to the window: a request exactly that old or that far ahead
    // passes, and one second more is refused with 1006.
    constexpr std::int64_t kWindow = 15 * 3600;
    // Only plain digits count as a timestamp. "1.8e9" is the current time as a number and is still
    // refused, as are an empty one, a negative one and one too long for 64 bits.
    const struct {
        std::string timestamp;
        int code;
    } cases[] = {
        {std::to_string(kNow - kWindow), 0},       {std::to_string(kNow + kWindow), 0},
        {std::to_string(kNow - kWindow - 1), 1006}, {std::to_string(kNow + kWindow + 1), 1006},
        {"978307200", 1006},                        // 2001
        {"", 1006}, {"-5", 1006}, {"1.8e9", 1006}, {"99999999999999999999", 1006},
    };
    for (const auto& c : cases) {
        // An accepted call uses up one refill, which the count further down depends on.
        auto reply = client->Post("/api/ad/add_healthy_by_watch_ad", {{"timestamp", c.timestamp}}, token);
        EXPECT_EQ(reply.body["code"], c.code) << c.timestamp << " " << reply.text;
        if (c.code != 0) {
            EXPECT_FALSE(reply.body["message"].get<std::string>().empty());
        }
    }
    // Two refills went through; the refused ones used none of the allowance.
    auto plain = client->Post("/api/ad/add_healthy_by_watch_ad", {}, token);
    int left = plain.body["tag"]["opportunity_ad_healthy"];
    auto login = client->Post("/api/user/guest", {{"timestamp", std::to_string(kNow)}, {"udid", "device-9"}, {"version", "3"}});
    // A player who has just logged in still has the full allowance to compare with. The difference
    // is 3: the two accepted cases and the plain call that read the number.
    EXPECT_EQ(left, login.body["data"]["physical_strength"]["opportunity_ad_healthy"].get<int>() - 3);

    // The login report and the logins are dated too.
    std::string old = "978307200";
    // Signed correctly for the old time, so the date is the only thing left to refuse.
    std::string sig = common::Sha1Hex("device-1" + servertest::kKey + old, common::HexCase::Lower);
    auto report = client->Post("/api/reward/login_handle", {{"rewards", Json::array({Shot(1, 3, "90")}).dump()},
                               {"udid", "device-1"}, {"timestamp", old}, {"signature", sig}}, token, false);
    EXPECT_EQ(report.body["code"], 1006);
    EXPECT_EQ(client->Post("/api/user/guest", {{"timestamp", old}, {"udid", "device-3"}}).body["code"], 1006);
    // The shot in the refused report was worth 90 and must not have been credited.
    EXPECT_EQ(State()["balance"]["chips"], 0);
}

TEST_F(MoneyGuard, AtMostAHundredReportsPerRequest) {
    Json reports = Json::array();
    // Shots without bubbles or coins, so only their number matters.
    for (int guid = 1; guid <= 101; ++guid) reports.push_back(Shot(guid, 0));
    Json refused = Send(reports);
    // One report too many refuses the whole request; the list is not cut down to the first
    // hundred.
    EXPECT_EQ(refused["code"], 1007);
    EXPECT_NE(refused["message"].get<std::string>().find("100"), std::string::npos) << refused.dump();
    EXPECT_EQ(State()["guid"], 0) << "none of them was kept";

    // Drops guid 101 and sends the same first hundred again. They are all taken, since the refused
    // request left no trace of them.
    reports.erase(reports.size() - 1);
    Json taken = Send(reports);
    EXPECT_EQ(taken["code"], 0);
    EXPECT_EQ(taken["data"]["success_guid"].size(), 100u);
    EXPECT_EQ(State()["guid"], 100);
}

}  // namespace
