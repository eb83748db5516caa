// The cash-out form against another site that knows a signed link: without
// the page's one-time token, with a token of another link or player, from
// another origin, or a second time, it requests nothing.
#include <gtest/gtest.h>

#include "backend_client.hpp"

namespace {

using servertest::BackendClient;
using servertest::RunningServer;

class CashoutGuard : public ::testing::Test {
protected:
    CashoutGuard() : server(servertest::CashoutConfig()) {}

    void SetUp() override {
        ASSERT_TRUE(server.started) << server.startError;
        client = std::make_unique<BackendClient>(server.backend.GamePort());
        // The order matters to the tests: players[0] is device-1 and players[1] is device-2.
        for (const char* udid : {"device-1", "device-2"}) {
            auto login = client->Post("/api/user/guest", {{"timestamp", Now()}, {"udid", udid}, {"version", "3"}});
            ASSERT_EQ(login.body["code"], 0) << login.text;
            players.push_back({std::to_string(login.body["data"]["user_id"].get<std::int64_t>()),
                               login.body["data"]["authorization"].get<std::string>()});
        }
    }

    // Seconds on the server's movable clock, not the real time, so a shift of -60 is a minute ago
    // for the server.
    std::string Now(std::int64_t shift = 0) const { return std::to_string(server.now.load() + shift); }

    struct Player {
        std::string id, token;
    };

    // The player's token goes into the signature but is not itself a field of the link. A
    // different shift changes the timestamp and with it the signature, which makes it another
    // link.
    std::map<std::string, std::string> Link(const Player& p, std::int64_t shift = 0) const {
        std::string ts = Now(shift);
        return {{"user_id", p.id}, {"timestamp", ts},
                {"signature", servertest::Sign(p.token, {{"timestamp", ts}, {"user_id", p.id}})}};
    }

    servertest::Reply Page(const std::map<std::string, std::string>& link) {
        return client->Get("/api/withdraw/verify", link, "", false);
    }

    // Counts through a freshly signed page of that player, so the link tried by the test plays no
    // part. The closing quote in the search text keeps longer class names from matching.
    int Withdrawals(const Player& p) {
        std::string html = Page(Link(p)).text;
        int count = 0;
        for (std::size_t at = html.find("class=\"withdrawal\""); at != std::string::npos;
             at = html.find("class=\"withdrawal\"", at + 1))
            ++count;
        return count;
    }

    // The form starts as the link's own fields. An empty token or origin leaves that field or
    // header out completely instead of sending it blank.
    servertest::Reply Send(std::map<std::string, std::string> form, const std::string& formToken,
                           const std::string& origin = "") {
        form["cash_id"] = "7";
        form["address"] = "player@example.com";
        if (!formToken.empty()) form["form_token"] = formToken;
        httplib::Headers headers;
        if (!origin.empty()) headers.emplace("Origin", origin);
        return client->PostForm("/api/withdraw/verify", form, headers);
    }

    RunningServer server;
    std::unique_ptr<BackendClient> client;
    std::vector<Player> players;
};

TEST_F(CashoutGuard, OnlyThePagesOwnFormRequestsAWithdrawalAndOnlyOnce) {
    const Player& me = players[0];
    const auto link = Link(me);
    const std::string token = servertest::FormTokenOf(Page(link).text);
    ASSERT_FALSE(token.empty());
    // A minute's difference is well within the link's validity, so this page opens normally.
    const std::string otherLinkToken = servertest::FormTokenOf(Page(Link(me, -60)).text);
    const std::string otherPlayerToken = servertest::FormTokenOf(Page(Link(players[1])).text);

    const struct {
        const char* what;
        std::string token;
        std::string origin;
    } refused[] = {
        {"no token", "", ""},
        {"a made-up token", std::string(32, 'a') + "." + std::string(64, 'b'), ""},
        {"garbage", "not-a-token", ""},
        {"the token of another link", otherLinkToken, ""},
        {"the token of another player", otherPlayerToken, ""},
        {"the right token from another site", token, "https://attacker.example"},
    };
    // The last case sends the real token with a foreign origin. The same token must still be
    // accepted below, so a refusal may not use it up.
    for (const auto& c : refused) {
        auto reply = Send(link, c.token, c.origin);
        EXPECT_EQ(reply.status, 403) << c.what;
        EXPECT_TRUE(reply.location.empty()) << c.what;
    }
    EXPECT_EQ(Withdrawals(me), 0);

    // The page's own form: browsers send Origin "null" under its no-referrer policy.
    auto taken = Send(link, token, "null");
    EXPECT_EQ(taken.status, 303);
    EXPECT_NE(taken.location.find("notice=requested"), std::string::npos) << taken.location;
    // A repeat is answered with a redirect like the first, but the notice differs and the number
    // of withdrawals stays at 1.
    auto again = Send(link, token);
    EXPECT_EQ(again.status, 303);
    EXPECT_NE(again.location.find("notice=resent"), std::string::npos) << again.location;
    EXPECT_EQ(Withdrawals(me), 1);
    EXPECT_EQ(Withdrawals(players[1]), 0);
}

TEST_F(CashoutGuard, ALinkIsValidWithinFifteenHoursEitherWay) {
    constexpr std::int64_t kWindow = 15 * 3600;
    const struct {
        std::int64_t shift;
        int status;
    } cases[] = {{kWindow, 200}, {-kWindow, 200}, {kWindow + 1, 403}, {-kWindow - 1, 403}, {40 * 86400, 403}};
    // The window is 54000 seconds with both ends included: a shift of 54000 opens the page and
    // 54001 gets 403. Link() signs the shifted timestamp, so the refusal comes from the time and
    // not from a bad signature.
    for (const auto& c : cases) EXPECT_EQ(Page(Link(players[0], c.shift)).status, c.status) << c.shift;
}

}  // namespace
