// The game's whole conversation with a backend started on free loopback
// ports: version check, logins, configuration, reward reports, advert refills
// and the general backend.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backend_client.hpp"
#include "common/paths.hpp"

namespace {

using common::Json;
using servertest::BackendClient;
using servertest::RunningServer;

// gtest builds a new fixture for each test, so each has its own server, players and clock, and
// guids can start again from 1.
class Conversation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.started) << server.startError;
        client = std::make_unique<BackendClient>(server.backend.GamePort());
    }

    // Signed with an empty authorization, as a guest has none yet. Calling it again for the same
    // device gives a new authorization, so a test should finish with the old token first.
    Json GuestLogin(const std::string& udid) {
        auto reply = client->Post("/api/user/guest",
                                  {{"bundle_id", "com.vexel.bubbles"}, {"device_info", "test phone"},
                                   {"language", "en"}, {"timestamp", "1800000000"}, {"timezone", "UTC"},
                                   {"udid", udid}, {"version", "3"}});
        EXPECT_EQ(reply.body["code"], 0) << reply.text;
        return reply.body["data"];
    }

    // All the reports travel as JSON text in a single form field. The whole answer is returned so
    // that callers can check the code as well as success_guid.
    Json Report(const std::string& token, const Json& reports) {
        return client->Post("/api/reward/handle", {{"rewards", reports.dump()}}, token).body;
    }

    // Amounts are text, as the server expects them in a report. Coins go in as a prize of type 2;
    // passing dollars adds a second prize of type 1 to the same report.
    static Json Shot(int guid, int bubbles, const std::string& coins, const char* dollars = nullptr) {
        Json rewards = Json::array({{{"type", 2}, {"amount", coins}, {"fixed_num", 0}, {"level", 0}}});
        if (dollars) rewards.push_back({{"type", 1}, {"amount", dollars}, {"fixed_num", 0}, {"level", 0}});
        return {{"guid", guid}, {"origin", 1}, {"bubble_num", bubbles}, {"free_turntable", 0},
                {"rewards", rewards}};
    }

    // Reads the balance through an automatic login. The token picks the player, so the udid need
    // not be the one the player logged in with.
    Json Balance(const std::string& token) {
        auto reply = client->Post("/api/user/auto_login", {{"udid", "x"}, {"timestamp", "1800000000"}, {"version", "3"}}, token);
        return reply.body["data"]["balance"];
    }

    // Declared before the client, so the client is destroyed first and the server outlives its
    // connection.
    RunningServer server;
    std::unique_ptr<BackendClient> client;
};

TEST_F(Conversation, VersionCheckAnswersTheConfiguredUpgrade) {
    auto reply = client->Get("/api/upgrade/check", {{"bundle_id", "com.vexel.bubbles"},
                                                    {"timestamp", "1800000000"}, {"udid", "dev"}, {"version", "3"}});
    ASSERT_EQ(reply.body["code"], 0) << reply.text;
    EXPECT_EQ(reply.body["data"]["upgrade"], 0);
    EXPECT_TRUE(reply.body["data"].contains("version"));
    EXPECT_TRUE(reply.body["data"].contains("url"));
    // The answer carries the server's clock, which still stands at its starting value here.
    EXPECT_EQ(reply.body["time"], 1'800'000'000);
    EXPECT_TRUE(reply.body["tag"].is_object());
}

TEST_F(Conversation, GuestLoginBindsOnePlayerToADeviceWithEveryLoginKey) {
    // A second guest login for the same device replaces its authorization.
    Json first = GuestLogin("device-1");
    for (const char* key : {"user_id", "is_organic", "guid", "balance", "authorization", "ad_unit",
                            "physical_strength", "abtest_tags", "fruits", "fixed_reward", "rate_a",
                            "rate_b", "nomoads", "daily_free_turntable_status", "close_ad_delay",
                            "open_active_turntable", "active_turntable_status",
                            "user_active_turntable_num", "active_turntable_num"})
        EXPECT_TRUE(first.contains(key)) << key;
    std::string token = first["authorization"];
    EXPECT_GE(token.size(), 64u);
    EXPECT_EQ(first["fruits"].size(), 25u);
    // A new player starts with the full number of balls.
    EXPECT_EQ(first["physical_strength"]["physical_strength"], first["physical_strength"]["max_physical_strength"]);
    EXPECT_EQ(first["daily_free_turntable_status"], 0);

    Json again = GuestLogin("device-1");
    // The player belongs to the device: the id stays the same while the authorization is replaced.
    EXPECT_EQ(again["user_id"], first["user_id"]);
    EXPECT_NE(again["authorization"], first["authorization"]);
    EXPECT_NE(GuestLogin("device-2")["user_id"], first["user_id"]);
}

TEST_F(Conversation, AutoLoginAcceptsOnlyAValidAuthorization) {
    std::string token = GuestLogin("device-1")["authorization"];
    std::map<std::string, std::string> args{{"bundle_id", "b"}, {"timestamp", "1800000000"}, {"udid", "device-1"}, {"version", "3"}};

    auto ok = client->Post("/api/user/auto_login", args, token);
    ASSERT_EQ(ok.body["code"], 0) << ok.text;
    EXPECT_EQ(ok.body["data"]["authorization"], token);

    std::string forged = token;
    // Swaps the first character for one that surely differs: a becomes b, and anything else
    // becomes a. The length stays the same.
    forged[0] = forged[0] == 'a' ? 'b' : 'a';
    // Post signs with the forged token too, so the signature matches and the refusal is about the
    // token.
    auto refused = client->Post("/api/user/auto_login", args, forged);
    EXPECT_NE(refused.body["code"], 0);
    EXPECT_FALSE(refused.body["message"].get<std::string>().empty());
    EXPECT_NE(client->Post("/api/user/auto_login", args, "").body["code"], 0);
}

TEST_F(Conversation, RefusesBadSignaturesAndUnknownPlayersWithAClearCode) {
    std::string token = GuestLogin("device-1")["authorization"];
    // With sign false the request carries no signature at all, which gets the same code as a wrong
    // one.
    auto unsigned_ = client->Post("/api/config/get", {{"version", "3"}}, token, false);
    EXPECT_EQ(unsigned_.body["code"], 1001);
    // Signed without the authorization it travels with.
    auto wrongAuth = client->Post("/api/config/get", {{"version", "3"}, {"signature", servertest::Sign("", {{"version", "3"}})}}, token);
    EXPECT_EQ(wrongAuth.body["code"], 1001);
    // The signed text is right and the key alone is wrong. Post keeps a signature it is given, so
    // this one reaches the server unchanged.
    auto otherKey = client->Post("/api/config/get", {{"version", "3"},
        {"signature", servertest::Sign(token, {{"version", "3"}}, "OtherKey0123456789abcdefghijklmn")}}, token);
    EXPECT_EQ(otherKey.body["code"], 1001);
    // Correctly signed for the token "nobody", so it passes the signature check and fails on the
    // unknown player, with a code of its own.
    auto stranger = client->Post("/api/config/get", {{"version", "3"}}, "nobody");
    EXPECT_EQ(stranger.body["code"], 1002);
    EXPECT_EQ(client->Post("/api/no/such", {}, token).body["code"], 1404);
    EXPECT_EQ(client->Post("/api/reward/handle", {{"rewards", "not json"}}, token).body["code"], 1004);
}

TEST_F(Conversation, ConfigurationCarriesTheTablesTheGameReads) {
    std::string token = GuestLogin("device-1")["authorization"];
    auto reply = client->Post("/api/config/get", {{"version", "3"}}, token);
    ASSERT_EQ(reply.body["code"], 0) << reply.text;
    const Json& data = reply.body["data"];
    EXPECT_TRUE(data["normal_reward"].contains("2"));
    EXPECT_TRUE(data["normal_reward"].contains("3"));
    EXPECT_TRUE(data["cash"].is_array());
    EXPECT_TRUE(data["checkpoint"].contains("0"));
    // These values come from the configuration the server uses when a test gives it none; a change
    // there has to be made here as well.
    EXPECT_EQ(data["match_coin"], 10);
    EXPECT_EQ(data["fall_coin"], 30);
    EXPECT_EQ(data["cash_switch"], 1);
}

TEST_F(Conversation, AReportSentTwiceIsConfirmedTwiceAndCreditedOnce) {
    std::string token = GuestLogin("device-1")["authorization"];
    Json reports = Json::array({Shot(1, 5, "150"), Shot(2, 3, "30")});
    Json first = Report(token, reports);
    ASSERT_EQ(first["code"], 0) << first.dump();
    EXPECT_EQ(first["data"]["success_guid"], Json::array({1, 2}));
    // The same guids again: the answer is the same as before, and the balance below shows that
    // nothing was added.
    Json second = Report(token, reports);
    EXPECT_EQ(second["data"]["success_guid"], Json::array({1, 2}));
    // Twice in one request, too.
    Json twice = Report(token, Json::array({Shot(3, 3, "30"), Shot(3, 3, "30")}));
    // One confirmation for each entry sent, so the repeated guid is listed twice.
    EXPECT_EQ(twice["data"]["success_guid"], Json::array({3, 3}));

    // 150 + 30 from the first request and 30 from report 3, counted once, make 210.
    EXPECT_EQ(Balance(token)["chips"], 210);
    // The next start numbers new reports after the last one handled.
    EXPECT_EQ(GuestLogin("device-1")["guid"], 3);
}

TEST_F(Conversation, AForgedReportIsConfirmedButNotCredited) {
    std::string token = GuestLogin("device-1")["authorization"];
    // The first report claims a million coins for two bubbles. The second puts a prize of 5
    // dollars beside 20 coins, and the whole report is refused: even the 20 coins must not arrive.
    Json forged = Json::array({Shot(1, 2, "1000000"), Shot(2, 2, "20", "5")});
    Json reply = Report(token, forged);
    EXPECT_EQ(reply["data"]["success_guid"], Json::array({1, 2}));
    EXPECT_EQ(Balance(token)["chips"], 0);
    EXPECT_EQ(Balance(token)["money"], 0);

    // A report sent by another player's device is that player's, not this one's.
    std::string other = GuestLogin("device-2")["authorization"];
    // Reported with the second player's token, so the 30 chips go to that player's balance.
    Report(other, Json::array({Shot(3, 1, "30")}));
    EXPECT_EQ(Balance(token)["chips"], 0);
    EXPECT_EQ(Balance(other)["chips"], 30);
}

TEST_F(Conversation, LoginReportChecksItsOwnSignature) {
    std::string token = GuestLogin("device-1")["authorization"];
    Json reports = Json::array({Shot(7, 4, "40")});
    // This route signs the udid, the key and the timestamp, in that order, rather than the joined
    // arguments. Signing is therefore switched off in both posts below and the signature is passed
    // by hand.
    std::string sig = common::Sha1Hex("device-1" + servertest::kKey + "1800000000", common::HexCase::Lower);
    auto bad = client->Post("/api/reward/login_handle",
                            {{"rewards", reports.dump()}, {"udid", "device-1"}, {"timestamp", "1800000000"},
                             {"signature", std::string(40, '0')}}, token, false);
    EXPECT_EQ(bad.body["code"], 1001);
    auto good = client->Post("/api/reward/login_handle",
                             {{"rewards", reports.dump()}, {"udid", "device-1"}, {"timestamp", "1800000000"},
                              {"signature", sig}}, token, false);
    ASSERT_EQ(good.body["code"], 0) << good.text;
    EXPECT_EQ(good.body["data"]["success_guid"], Json::array({7}));
    Json login = GuestLogin("device-1");
    EXPECT_EQ(login["balance"]["chips"], 40);
    // Reports handled through this route move the guid forward just like ordinary ones.
    EXPECT_EQ(login["guid"], 7);
}

TEST_F(Conversation, WithdrawalHistoryIsThePlayersOwnList) {
    std::string token = GuestLogin("device-1")["authorization"];
    auto reply = client->Post("/api/withdraw/history", {}, token);
    ASSERT_EQ(reply.body["code"], 0) << reply.text;
    // A player without withdrawals gets an empty array, not null.
    EXPECT_EQ(reply.body["data"], Json::array());
    // Compared with another route instead of a fixed number, so both must treat an unknown token
    // alike.
    EXPECT_EQ(client->Post("/api/withdraw/history", {}, "not-a-token").body["code"],
              client->Post("/api/config/get", {{"version", "3"}}, "not-a-token").body["code"]);
    EXPECT_NE(client->Post("/api/withdraw/history", {}, "not-a-token").body["code"], 0);
}

TEST_F(Conversation, AdvertRefillAddsBallsWhileTheDailyAllowanceLasts) {
    Json login = GuestLogin("device-1");
    std::string token = login["authorization"];
    // Read from the login rather than written here, so the test follows the configured allowance
    // and cap.
    int allowance = login["physical_strength"]["opportunity_ad_healthy"];
    int cap = login["physical_strength"]["max_physical_strength"];
    ASSERT_GT(allowance, 0);

    // Spend three balls, then refill.
    Report(token, Json::array({Shot(1, 0, "0"), Shot(2, 0, "0"), Shot(3, 0, "0")}));
    auto refill = client->Post("/api/ad/add_healthy_by_watch_ad", {}, token);
    ASSERT_EQ(refill.body["code"], 0) << refill.text;
    EXPECT_EQ(refill.body["tag"]["opportunity_ad_healthy"], allowance - 1);
    // One refill brings back all three balls, from cap - 3 to cap.
    EXPECT_EQ(refill.body["data"]["physical_strength"]["physical_strength"], cap);

    // Starts at 1 because one refill is already used; an allowance of 3 leaves two rounds. The
    // balls are full by now, and a refill is still accepted and counted.
    for (int i = 1; i < allowance; ++i)
        ASSERT_EQ(client->Post("/api/ad/add_healthy_by_watch_ad", {}, token).body["code"], 0);
    auto spent = client->Post("/api/ad/add_healthy_by_watch_ad", {}, token);
    EXPECT_EQ(spent.body["code"], 1005);
    // The refusal still reports the remaining allowance, which is 0.
    EXPECT_EQ(spent.body["tag"]["opportunity_ad_healthy"], 0);

    // The allowance comes back at the day boundary.
    server.now += 86400;
    // Moving the clock by 24 hours crosses one day boundary whatever the time of day was. The new
    // day starts with the full allowance, and this refill takes one from it.
    auto nextDay = client->Post("/api/ad/add_healthy_by_watch_ad", {}, token);
    EXPECT_EQ(nextDay.body["code"], 0);
    EXPECT_EQ(nextDay.body["tag"]["opportunity_ad_healthy"], allowance - 1);
}

TEST_F(Conversation, ShotsSpendBallsAndStopCreditingWhenNoneAreLeft) {
    Json login = GuestLogin("device-1");
    std::string token = login["authorization"];
    int cap = login["physical_strength"]["max_physical_strength"];
    int interval = login["physical_strength"]["recovery_interval_time"];
    Json shots = Json::array();
    // One shot more than there are balls, all in one request while the clock stands still, so no
    // ball can recover in between. With a cap of 5, six shots would earn 50 chips and the sixth
    // nothing.
    for (int i = 1; i <= cap + 1; ++i) shots.push_back(Shot(i, 1, "10"));
    Report(token, shots);
    EXPECT_EQ(Balance(token)["chips"], 10 * cap);

    // One interval later one ball has come back.
    server.now += interval;
    // The guids go on from cap + 2 because cap + 1 was already used by the shot that earned
    // nothing. Two shots meet the one recovered ball, so 10 more chips are credited, not 20.
    Report(token, Json::array({Shot(cap + 2, 1, "10"), Shot(cap + 3, 1, "10")}));
    EXPECT_EQ(Balance(token)["chips"], 10 * (cap + 1));
}

TEST_F(Conversation, SmallRequestsAreKept) {
    Json login = GuestLogin("device-1");
    std::string token = login["authorization"];
    auto organic = client->Post("/api/support/set_user_organic", {{"is_organic", "0"}, {"media_source", "ads"}}, token);
    // The flag is sent and returned as text, and the login below shows that it was stored with the
    // player.
    EXPECT_EQ(organic.body["data"]["is_organic"], "0");
    auto login2 = client->Post("/api/user/auto_login", {{"udid", "device-1"}, {"version", "3"}}, token);
    EXPECT_EQ(login2.body["data"]["is_organic"], "0");
    // These routes all get the same set of fields, whichever they use, and need only accept them.
    for (const char* path : {"/api/ad/watch_ad", "/api/support/idfa_appsflyer_id", "/api/turntable/close"}) {
        auto reply = client->Post(path, {{"ad_source", "nomo"}, {"idfa", "id-1"}, {"appsflyer_id", "af"}}, token);
        EXPECT_EQ(reply.body["code"], 0) << path << reply.text;
    }
}

TEST_F(Conversation, GeneralBackendAnswersTheAdvertWorthAsText) {
    // The general backend listens on a port of its own, and its requests are sent without a
    // signature.
    BackendClient general(server.backend.GeneralPort());
    auto worth = general.PostForm("/api/ad_worth", {{"af_id", "af"}, {"bundle_id", "b"}, {"timestamp", "1800000000"},
                                                    {"network_id", "n"}, {"ad_source", "mopub"}, {"type", "2"},
                                                    {"revenue", "0.5"}, {"idfa", ""}});
    ASSERT_EQ(worth.body["code"], 0) << worth.text;
    ASSERT_TRUE(worth.body["data"]["worth"].is_string());
    // 0.015 is 3 percent of the revenue of 0.5. The worth arrives as text, so it is converted
    // before the comparison.
    EXPECT_DOUBLE_EQ(std::stod(worth.body["data"]["worth"].get<std::string>()), 0.015);
    // Sent without a revenue field, and the worth is the text "0" rather than an error.
    EXPECT_EQ(general.PostForm("/api/ad_worth", {{"ad_source", "nomo"}}).body["data"]["worth"], "0");
    EXPECT_EQ(general.PostForm("/api/login", {{"idfa", "x"}, {"version", "3"}}).body["code"], 0);
    EXPECT_EQ(general.PostForm("/api/ab_test_tag", {{"test_no", "001"}}).body["code"], 0);
    // An unknown path is answered here with the HTTP status itself, while the game routes are
    // checked through the code in the body.
    EXPECT_EQ(general.PostForm("/api/nothing", {}).status, 404);
}

// Needs no server, just the asset roots. These are shared by the whole process, so the old ones
// are saved first and put back.
TEST(BundledConfiguration, TakesTheGameCheckpointTableFromTheAssets) {
    auto saved = common::Paths::AssetRoots();
    common::Paths::SetAssetRoots({std::string(VEXEL_TEST_DATA_DIR) + "/server/assets"});
    server::ServerConfig config;
    std::string error;
    bool loaded = server::LoadBundledConfig(config, error);
    // Restored before the ASSERT, because a failed one leaves the function at once and later tests
    // would then run with these roots.
    common::Paths::SetAssetRoots(saved);
    ASSERT_TRUE(loaded) << error;

    std::ifstream in(std::string(VEXEL_TEST_DATA_DIR) + "/server/assets/config/checkpoint.json");
    std::stringstream text;
    text << in.rdbuf();
    // Both sides are compared as parsed JSON, so spacing in the file does not matter.
    EXPECT_EQ(config.checkpointJson, Json::parse(text.str()));
}

}  // namespace
