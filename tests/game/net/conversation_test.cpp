// The start-up conversation and the reward reports, against a scripted
// backend on the suite's local server.
#include "net_fixture.hpp"

#include <algorithm>

#include "board/map_datas.hpp"
#include "economy/reward_datas.hpp"
#include "net/inner_message_center.hpp"
#include "net/reporter.hpp"
#include "support/file_dealer.hpp"
#include "ui/ui_args.hpp"
#include "ui/ui_command_registry.hpp"
#include "ui/ui_layer_modules.hpp"

namespace {

using common::Json;
using nettest::Answer;
using nettest::Envelope;
using nettest::Seen;
using net::InnerMessageCenter;
using net::RequestUrl;
using ui::UICommands;

// A complete login reply. The token is the only part that varies, so the stored authorization
// tells which of the two logins answered. The "other" tag is there to be ignored by the A/B
// uploads.
Json LoginData(const std::string& token) {
    return {{"user_id", 42},
            {"guid", 0},
            {"balance", {{"chips", 10}, {"money", 0.5}}},
            {"authorization", token},
            {"ad_unit", {{"video", {{"custom", {{"X", {"rv-1"}}}}}}}},
            {"physical_strength", {{"max_physical_strength", 30}}},
            {"abtest_tags", {{"healthy", "A"}, {"turntable_configs", "B"}, {"other", "C"}}},
            {"fruits", Json::array()},
            {"nomoads", 1}};
}

Json ConfigData() {
    return {{"normal_reward", Json::array()}, {"cash", Json::array()}, {"checkpoint", Json::array()}, {"match_coin", 10}};
}

// The guids of the reports a request carries.
std::vector<int> Guids(const Seen& seen) {
    std::vector<int> guids;
    // The reports travel as JSON text inside one argument, so they are parsed again here. Their
    // order is kept, which the oldest-first checks depend on.
    for (const auto& r : Json::parse(seen.args.at("rewards"))) guids.push_back(r["guid"]);
    return guids;
}

// Notes the type number of each message in the order of arrival. It only points to the caller's
// vector, which has to live as long as the dealer is in use.
struct Dealer : common::IInnerMsgDealer {
    std::vector<int>* order;
    explicit Dealer(std::vector<int>* o) : order(o) {}
    void DealMsg(const common::InnerMsg& msg) override { order->push_back(static_cast<int>(msg.msgType)); }
};

// Runs the real message centre against the local server, with the UI commands recorded instead of
// shown. The command registry, the dealers, the links and the reports are shared by the whole
// process, so the fixture resets what a test before could have left there.
class Conversation : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        ui::UICommandRegistry::Clear();
        InnerMessageCenter::ClearDealersForTests();
        net::Reporter::LoadReportFile();
        // Numbering restarts here, so the first prize of a test gets guid 1, which the tests count
        // on.
        net::Reporter::SetReportID(0);
        ui::UICommandRegistry::SetObserver([this](UICommands c) { commands.push_back(c); });
        // The centre hands its next step to the progress command as the third argument. Running it
        // at once lets the conversation go on without a progress bar; calls that carry no action
        // are ignored.
        ui::UICommandRegistry::Register(UICommands::LoadingProgress, [](const ui::UIArgs& args) {
            ui::UIAction action;
            if (args.Length() >= 3 && args.Read(2, action) && action) action();
        });
        ui::UICommandRegistry::Register(UICommands::ShowNotice, [this](const ui::UIArgs& args) {
            // A notice without text is still recorded, as "?", so the number of notices stays
            // right.
            notices.push_back(args.Get<std::string>(0).value_or("?"));
        });
        ui::UICommandRegistry::Register(UICommands::ConnectionRetry, [this](const ui::UIArgs& args) {
            args.Read(0, retry);
        });
        ui::UICommandRegistry::Register(UICommands::UpdateVersion, [this](const ui::UIArgs& args) {
            updates.push_back(args.Get<bool>(0).value_or(false));
        });
        InnerMessageCenter::Links().StartGame = [this] { ++started; };
        InnerMessageCenter::Links().SetVideoBiding = [this](bool on) { videoBiding = on; };
        Backend();
    }
    void TearDown() override {
        // The centre was built on util, so it goes first. The links and the observer capture this
        // fixture and are dropped as well, before the fixture itself is gone.
        center.reset();
        InnerMessageCenter::Links() = {};
        InnerMessageCenter::ClearDealersForTests();
        ui::UICommandRegistry::SetObserver(nullptr);
        ui::UICommandRegistry::Clear();
        NetTest::TearDown();
    }

    // A backend that takes everything: the guest login hands out "tok-guest",
    // reports are all confirmed.
    void Backend() {
        // Makes a handler that always gives the same successful reply; the envelope is built once
        // and kept in the handler.
        auto ok = [](Json data) { return [body = Envelope(0, data)](const Seen&) { return Answer{200, body}; }; };
        Server().Answer("/api/upgrade/check", ok({{"upgrade", 0}}));
        Server().Answer("/api/user/guest", ok(LoginData("tok-guest")));
        Server().Answer("/api/user/auto_login", ok(LoginData("tok-auto")));
        Server().Answer("/api/config/get", ok(ConfigData()));
        Server().Answer("/api/support/idfa_appsflyer_id", ok(Json::object()));
        // Reads the guids out of the request and returns them all as confirmed, so after such an
        // upload no sent report stays pending.
        auto confirmAll = [](const Seen& s) {
            Json guids = Json::array();
            for (int g : Guids(s)) guids.push_back(g);
            return Answer{200, Envelope(0, {{"success_guid", guids}})};
        };
        Server().Answer("/api/reward/handle", confirmAll);
        Server().Answer("/api/reward/login_handle", confirmAll);
    }

    // One start of the game: a fresh centre wired like the game manager does.
    void Start() {
        // Only the centre is new. The stored token, the preferences and the pending reports stay,
        // which is what makes a second Start behave like a restart.
        center = std::make_unique<InnerMessageCenter>(util);
        // Without clearing, the handlers of an earlier Start would still be subscribed and each
        // reply would be dealt with twice.
        util->OnReceiveSuccessTask().Clear();
        util->OnReceiveFailureTask().Clear();
        util->OnReceiveSuccessTask().Subscribe([this](const net::QzRequestMsg& m) { center->DealSuccessfulMessage(m); });
        util->OnReceiveFailureTask().Subscribe([this](const net::QzRequestMsg& m) { center->DealFailureMessage(m); });
        center->CheckUpgrade();
        Settle();
    }
    std::vector<Seen> SeenOn(const std::string& path) {
        std::vector<Seen> out;
        for (const auto& s : Server().SeenRequests())
            if (s.path == path) out.push_back(s);
        return out;
    }
    // Report uploads sent in one frame reach the server in any order: these
    // are in the order the game made them (each carries more than the last).
    std::vector<std::vector<int>> UploadedGuids() {
        std::vector<std::vector<int>> out;
        for (const auto& s : SeenOn("/api/reward/handle")) out.push_back(Guids(s));
        // Sorting by size restores the sending order as long as sizes differ. Uploads of equal
        // size, such as several at the limit of fifty, stay in the order they arrived.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
        return out;
    }
    void Prize(int coins) {
        // Reports one coin reward, which also triggers an upload. The amount is sent as text.
        center->UploadPublicRewardInfo(1, Json::array({{{"type", 2}, {"amount", std::to_string(coins)}, {"fixed_num", 0}, {"level", 0}}}), 3, 0);
    }

    std::unique_ptr<InnerMessageCenter> center;
    std::vector<UICommands> commands;
    std::vector<std::string> notices;
    std::vector<bool> updates;
    int started = 0;
    bool videoBiding = false;
    ui::UIAction retry;  // the try-again offer of the last stop
};

TEST_F(Conversation, AGuestLoginIsFollowedByAnAutoLoginOnTheNextStart) {
    Start();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(videoBiding);
    EXPECT_EQ(util->GetAuthorization(), "tok-guest");
    EXPECT_EQ(engine::Preferences::GetString("user_id", ""), "42");
    ASSERT_EQ(SeenOn("/api/user/guest").size(), 1u);
    EXPECT_EQ(SeenOn("/api/config/get").size(), 1u);
    EXPECT_EQ(SeenOn("/api/reward/login_handle").size(), 0u);  // nothing was pending

    // Clears the recorded requests, so the counts below belong to the second start alone; the
    // token from the first is still stored.
    Server().Reset();
    Backend();
    Start();
    EXPECT_EQ(started, 2);
    EXPECT_TRUE(SeenOn("/api/user/guest").empty());
    auto autoLogins = SeenOn("/api/user/auto_login");
    ASSERT_EQ(autoLogins.size(), 1u);
    // The auto login is sent with the guest's token, and the token in its reply then replaces it.
    EXPECT_EQ(autoLogins[0].headers.at("Authorization"), "tok-guest");
    EXPECT_EQ(util->GetAuthorization(), "tok-auto");
    EXPECT_TRUE(notices.empty());
}

TEST_F(Conversation, ARefusedAutoLoginFallsBackToAGuestLogin) {
    // A stored token is what makes the start try the auto login before the guest login.
    util->SetAuthorization("stale");
    Server().Answer("/api/user/auto_login", [](const Seen&) { return Answer{200, Envelope(1002, nullptr, "unknown")}; });
    Start();
    EXPECT_EQ(SeenOn("/api/user/auto_login").size(), 1u);
    ASSERT_EQ(SeenOn("/api/user/guest").size(), 1u);
    EXPECT_EQ(util->GetAuthorization(), "tok-guest");
    EXPECT_EQ(started, 1);
}

TEST_F(Conversation, TheVersionReplyDecidesWhetherToGoOn) {
    struct Case {
        Json reply;
        std::string skipped;  // "Vexel_Update"
        std::vector<bool> updates;
        bool loggedIn;
    };
    // 0, 1 and the unknown 7 go on to the login. 2 demands the update and stops. 3 offers it and
    // stops too, unless the skipped version equals the offered one: 1.1 against 1.2 asks again,
    // 1.2 against 1.2 goes on.
    const Case cases[] = {
        {{{"upgrade", 0}}, "", {}, true},
        {{{"upgrade", "1"}}, "", {}, true},
        {{{"upgrade", 2}, {"version", "1.2"}, {"url", "u"}}, "", {true}, false},
        {{{"upgrade", 3}, {"version", "1.2"}}, "1.1", {false}, false},
        {{{"upgrade", 3}, {"version", "1.2"}}, "1.2", {}, true},
        {{{"upgrade", 7}}, "", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        Server().Reset();
        Backend();
        updates.clear();
        // Drops the token of the round before, so that going on shows up as a guest login.
        util->SetAuthorization("");
        engine::Preferences::SetString("Vexel_Update", c.skipped);
        Server().Answer("/api/upgrade/check", [body = Envelope(0, c.reply)](const Seen&) { return Answer{200, body}; });
        Start();
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(SeenOn("/api/user/guest").size(), c.loggedIn ? 1u : 0u);
    }
}

TEST_F(Conversation, SkippingAnOptionalUpdateGoesOnToTheLoginReportAndTheBoard) {
    net::Reporter::AddReportArg(net::ReportArg{5, 1, Json::array(), 1, 0});
    Server().Answer("/api/upgrade/check", [body = Envelope(0, {{"upgrade", 3}, {"version", "1.2"}})](const Seen&) {
        return Answer{200, body};
    });
    Start();
    EXPECT_EQ(updates, (std::vector<bool>{false}));
    EXPECT_TRUE(SeenOn("/api/reward/login_handle").empty()) << "the offer waits for the player";
    EXPECT_EQ(started, 0);

    ui::NoticeModul layer;  // the update dialog's "Later" calls its layer
    layer.IngroeUpdateEvent();
    Settle();
    ASSERT_EQ(SeenOn("/api/reward/login_handle").size(), 1u);
    EXPECT_EQ(SeenOn("/api/user/guest").size(), 1u);
    EXPECT_EQ(SeenOn("/api/config/get").size(), 1u);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(Log().find("no login report to send"), std::string::npos);
}

TEST_F(Conversation, EveryFailedBallRefillTakesTheRingDownAndSaysWhy) {
    std::vector<bool> ring;
    ui::UICommandRegistry::Register(UICommands::GlobalLoading, [&ring](const ui::UIArgs& args) {
        ring.push_back(args.Get<bool>(0).value_or(true));
    });
    int refills = 0;
    InnerMessageCenter::Links().AddHealthByAd = [&refills] { ++refills; };
    Start();
    const Answer answers[] = {
        {200, Envelope(1007, nullptr, "no refills left today")},  // refused
        {500, "down"},                                            // undelivered
        {200, "not json"},                                        // unreadable
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.body);
        ring.clear();
        notices.clear();
        Server().Answer("/api/ad/add_healthy_by_watch_ad", [a](const Seen&) { return a; });
        center->WatchVideoAddHealth();
        Settle();
        EXPECT_EQ(ring, (std::vector<bool>{false}));
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], ui::TextGetter::Get(InnerMessageCenter::kRefillFailedTextId));
    }
    EXPECT_EQ(refills, 0);

    ring.clear();
    Server().Answer("/api/ad/add_healthy_by_watch_ad", [](const Seen&) { return Answer{200, Envelope(0, nullptr)}; });
    center->WatchVideoAddHealth();
    Settle();
    EXPECT_EQ(ring, (std::vector<bool>{false}));
    EXPECT_EQ(refills, 1);
}

// Try again after a configuration that failed runs the login a second time:
// its fixed prizes must be queued once, and a login reply that fails half-way
// applies nothing that the retry would apply again.
TEST_F(Conversation, ARetriedConversationQueuesTheFixedPrizesOnceAndAppliesTheLoginWhole) {
    economy::RewardDatas::ResetForTests();
    economy::RewardDatas rewards;
    InnerMessageCenter::RegisterInnerMsgDealer(common::InnerMessageType::FixedAward, &rewards);
    std::vector<int> order;
    Dealer dealer(&order);
    InnerMessageCenter::RegisterInnerMsgDealer(common::InnerMessageType::Balance, &dealer);
    Json login = LoginData("tok-guest");
    login["fixed_reward"] = {{"2", {{{"type", 2}, {"amount", 800}, {"fixed_num", 1}},
                                    {{"type", 1}, {"amount", 0.5}, {"fixed_num", 2}}}}};
    Json halfLogin = login;
    halfLogin.erase("fruits");  // the last key read
    Server().Answer("/api/user/guest", [body = Envelope(0, halfLogin)](const Seen&) { return Answer{200, body}; });
    Start();
    ASSERT_TRUE(center->Stopped());
    EXPECT_TRUE(order.empty()) << "no balance from a reply that was refused";
    EXPECT_EQ(util->GetAuthorization(), "");
    EXPECT_EQ(engine::Preferences::GetString("user_id", "none"), "none");

    // The login goes through; the configuration fails; the player tries again.
    Server().Answer("/api/user/guest", [body = Envelope(0, login)](const Seen&) { return Answer{200, body}; });
    Server().Answer("/api/config/get", [](const Seen&) { return Answer{200, Envelope(1004, nullptr, "down")}; });
    retry();
    Settle();
    ASSERT_TRUE(center->Stopped());
    Backend();
    Server().Answer("/api/user/guest", [body = Envelope(0, login)](const Seen&) { return Answer{200, body}; });
    util->SetAuthorization("");
    retry();
    Settle();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(order.size(), 2u) << "one balance per login reply applied";

    std::vector<int> steps;
    economy::Reward prize;
    while (economy::RewardDatas::GetAFixedReward(economy::RewardGetterSource::turntable, prize)) {
        steps.push_back(prize.step);
        economy::RewardDatas::ReleaseFixedReward(economy::RewardGetterSource::turntable);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    economy::RewardDatas::ResetForTests();
}

TEST_F(Conversation, LoginAndConfigurationFiguresOutsideTheirRangesAreRefused) {
    struct Case {
        const char* what;
        Json login;  // merged into the login reply
        Json config; // merged into the configuration reply
        bool stops;
    };
    const Case cases[] = {
        {"a balance of 1e13", {{"balance", {{"chips", 1e13}, {"money", 0}}}}, Json::object(), true},
        {"a negative balance", {{"balance", {{"chips", "5"}, {"money", "-0.5"}}}}, Json::object(), true},
        {"a NaN balance", {{"balance", {{"chips", "nan"}, {"money", "1"}}}}, Json::object(), true},
        {"balance without money", {{"balance", {{"chips", "5"}}}}, Json::object(), true},
        {"NaN and infinite rates", {{"rate_a", "nan"}, {"rate_b", "inf"}, {"close_ad_delay", -2}}, Json::object(), false},
        {"a guid past an int", {{"guid", "2147483648"}}, Json::object(), false},
        {"NaN and huge coin rates", Json::object(), {{"match_coin", "nan"}, {"fall_coin", 1e39}}, false},
    };
    std::vector<float> rates;
    auto keep = [&rates](float v) { rates.push_back(v); };
    InnerMessageCenter::Links().SetRateA = keep;
    InnerMessageCenter::Links().SetRateB = keep;
    InnerMessageCenter::Links().SetCloseAdDelay = keep;
    InnerMessageCenter::Links().SetMatchCoin = keep;
    InnerMessageCenter::Links().SetFallCoin = keep;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Server().Reset();
        Backend();
        Json login = LoginData("tok-guest");
        login.erase("guid");
        login.update(c.login);
        Json config = ConfigData();
        config.erase("match_coin");
        config.update(c.config);
        Server().Answer("/api/user/guest", [body = Envelope(0, login)](const Seen&) { return Answer{200, body}; });
        Server().Answer("/api/config/get", [body = Envelope(0, config)](const Seen&) { return Answer{200, body}; });
        util->SetAuthorization("");
        notices.clear();
        started = 0;
        rates.clear();
        net::Reporter::SetReportID(7);
        Start();
        EXPECT_EQ(center->Stopped(), c.stops);
        EXPECT_EQ(notices.size(), c.stops ? 1u : 0u);
        EXPECT_EQ(started, c.stops ? 0 : 1);
        EXPECT_TRUE(rates.empty()) << "no refused figure was applied";
        EXPECT_EQ(net::Reporter::ReportID(), 7);
    }
}

TEST_F(Conversation, AConfigurationNamingNoLevelChunkTheGameHoldsStopsWithTheOffer) {
    InnerMessageCenter::Links().CheckLevelChunks = [](const Json& checkpoint, std::string& why) {
        return BubblesCore::MapDatas::NamesLoadableChunks(checkpoint, {"1", "2", "3"}, why);
    };
    Json config = ConfigData();
    config["checkpoint"] = {{"0", {{"levels", "1,2"}}}, {"40", {{"levels", "900,901"}}}};
    Server().Answer("/api/config/get", [body = Envelope(0, config)](const Seen&) { return Answer{200, body}; });
    std::vector<int> order;
    Dealer dealer(&order);
    InnerMessageCenter::RegisterInnerMsgDealer(common::InnerMessageType::Checkpoint, &dealer);
    Start();
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(center->Stopped());
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(order.empty()) << "nothing of the refused configuration was published";
    EXPECT_NE(Log().find("names no level chunk"), std::string::npos);

    config["checkpoint"]["40"]["levels"] = "900,3";
    Server().Answer("/api/config/get", [body = Envelope(0, config)](const Seen&) { return Answer{200, body}; });
    retry();
    Settle();
    EXPECT_EQ(started, 1);
}

TEST_F(Conversation, BalanceIsPublishedBeforeTheWholeLogin) {
    std::vector<int> order;
    Dealer dealer(&order);
    using T = common::InnerMessageType;
    // Registers one dealer for all seven types, so a message that should not come would show up in
    // the order as well.
    for (T t : {T::Login, T::Fruit, T::Balance, T::RewardConfig, T::CashList, T::Checkpoint, T::FixedAward})
        InnerMessageCenter::RegisterInnerMsgDealer(t, &dealer);
    std::vector<std::string> abTests;
    // The sender fills a local list and is shared by the whole process, so it is taken out again
    // right after the start.
    net::QzUtil::SetAbTestSender([&](const common::RequestArgs& args) {
        abTests.push_back(args.at("test_no") + " " + args.at("test_name") + "=" + args.at("test_group"));
    });
    Start();
    net::QzUtil::SetAbTestSender({});
    // No "fixed_reward" in the reply: no FixedAward.
    EXPECT_EQ(order, (std::vector<int>{0, 4, 6, 9, 1, 2}));
    // Two A/B uploads; "other" is not one.
    EXPECT_EQ(abTests, (std::vector<std::string>{"001 healthy=A", "002 turntable_configs=B"}));
    EXPECT_EQ(started, 1);
}

TEST_F(Conversation, TheWithdrawalHistoryReachesItsDealersAsItsList) {
    Start();
    std::vector<int> order;
    Dealer dealer(&order);
    InnerMessageCenter::RegisterInnerMsgDealer(common::InnerMessageType::WithdrawHistory, &dealer);
    // The reply's data is a bare list here, not an object with named parts.
    Server().Answer("/api/withdraw/history", [](const Seen&) {
        return Answer{200, Envelope(0, Json::array({{{"id", 1}, {"status", 3}}}))};
    });
    center->RequestWithdrawHistory();
    Settle();
    // 8 is the number of the WithdrawHistory type; a single entry means the dealer was called
    // once.
    EXPECT_EQ(order, (std::vector<int>{8}));
    ASSERT_EQ(SeenOn("/api/withdraw/history").size(), 1u);
    EXPECT_EQ(SeenOn("/api/withdraw/history")[0].headers.at("Authorization"), "tok-guest");
}

TEST_F(Conversation, TheAttributionReplySaysOrganicUnlessItIsZero) {
    Start();
    std::vector<bool> results;
    InnerMessageCenter::Links().RefreshNoOrginc = [&](bool noOrganic) { results.push_back(noOrganic); };
    for (const char* answer : {"0", "1", "x"}) {
        Server().Answer("/api/support/set_user_organic", [body = Envelope(0, {{"is_organic", answer}})](const Seen&) {
            return Answer{200, body};
        });
        center->UploadNoOrganic("0", "media");
        Settle();
    }
    // Only "0" reports a non-organic user. "1" does not, and neither does "x", so an unreadable
    // answer counts as organic.
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
    // The UI is told after each of the three replies, whatever the answer was.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), UICommands::UpdateNoOrgincResult), 3);
    EXPECT_EQ(SeenOn("/api/support/set_user_organic")[0].args.at("media_source"), "media");
}

TEST_F(Conversation, StoppedConversationsShowTheNoticeAndRetryFromTheVersionCheck) {
    struct Case {
        const char* path;
        Answer answer;
    };
    // One refusal for each step of the start, and a login that reports success but lacks its keys,
    // which has to stop the start just like a refusal.
    const Case cases[] = {
        {"/api/upgrade/check", {200, Envelope(1001, nullptr, "version refused")}},
        {"/api/user/guest", {200, Envelope(1003, nullptr, "guest refused")}},
        {"/api/config/get", {200, Envelope(1004, nullptr, "config refused")}},
        {"/api/user/guest", {200, Envelope(0, {{"user_id", 1}})}},  // a login reply lacking its keys
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Server().Reset();
        Backend();
        notices.clear();
        // An offer left from the round before would hide that this stop made none.
        retry = nullptr;
        started = 0;
        util->SetAuthorization("");
        Server().Answer(c.path, [a = c.answer](const Seen&) { return a; });
        Start();
        EXPECT_EQ(started, 0);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(center->Stopped());

        // Asserted because the action is called below, and an empty one cannot be.
        ASSERT_TRUE(retry);

        // The backend recovers; trying again starts from the version check.
        Backend();
        // The server is not reset here, so the failed start's version checks are still counted;
        // the retry has to add exactly one.
        const auto checksBefore = SeenOn("/api/upgrade/check").size();
        retry();
        Settle();
        EXPECT_EQ(SeenOn("/api/upgrade/check").size(), checksBefore + 1);
        EXPECT_EQ(started, 1);
        EXPECT_FALSE(center->Stopped());
    }
}

TEST_F(Conversation, QuickUploadsEachCarryEveryPendingReportAndOnlyNamedGuidsAreConfirmed) {
    Start();
    // The backend confirms only guid 1, and names one that is not pending.
    Server().Answer("/api/reward/handle", [](const Seen&) { return Answer{200, Envelope(0, {{"success_guid", {1, 99}}})}; });
    Prize(30);
    Prize(40);  // before the first reply is in
    Settle();
    auto uploads = UploadedGuids();
    // The second prize is reported before the first reply is in, so guid 1 is still pending and
    // travels twice.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0], (std::vector<int>{1}));
    EXPECT_EQ(uploads[1], (std::vector<int>{1, 2}));
    // The reply removes guid 1 and nothing else: 2 was sent but not named, and 99 matches no
    // pending report and is passed over.
    EXPECT_FALSE(net::Reporter::Contains(1));
    EXPECT_TRUE(net::Reporter::Contains(2));
    // The file says the same.
    EXPECT_EQ(Json::parse(support::FileDealer::LoadFile("Reports.txt")).size(), 1u);
}

TEST_F(Conversation, AnUploadCarriesAtMostFiftyReportsOldestFirst) {
    Start();
    Server().Answer("/api/reward/handle", [](const Seen&) { return Answer{200, Envelope(1, nullptr, "busy")}; });
    // All sixty are made before any reply is handled, so upload number k carries k reports until
    // the limit: the fiftieth has 50, and so do the ten after it.
    for (int i = 0; i < 60; ++i) Prize(10);
    Settle();
    auto uploads = UploadedGuids();
    ASSERT_EQ(uploads.size(), 60u);
    auto last = uploads.back();
    ASSERT_EQ(last.size(), 50u);
    // Guid 1 leads even the largest upload, so at the limit it is the newest reports that wait.
    EXPECT_EQ(last.front(), 1);
    // The backend refused every upload, so nothing was confirmed and all sixty remain, including
    // those beyond the limit.
    EXPECT_EQ(net::Reporter::Count(), 60u);
}

TEST_F(Conversation, PendingReportsSurviveARestartAndAFailedLoginReport) {
    Start();
    // An error status means the upload was never delivered, and reports without a confirmation
    // stay pending.
    Server().Answer("/api/reward/handle", [](const Seen&) { return Answer{500, ""}; });
    Prize(30);
    Prize(40);
    Settle();
    EXPECT_EQ(net::Reporter::Count(), 2u);

    // Next start: the store comes back from the file; the login report fails.
    net::Reporter::Clear();
    // Writes the report file by hand after the store was emptied, each report under its guid as
    // text, so that what is loaded next can only have come from the file.
    support::FileDealer::Save(R"({"1":{"guid":1,"origin":1,"bubble_num":3,"free_turntable":0,"rewards":[]},)"
                              R"("2":{"guid":2,"origin":1,"bubble_num":3,"free_turntable":0,"rewards":[]}})",
                              "Reports.txt");
    net::Reporter::LoadReportFile();
    Server().Reset();
    Backend();
    // The login report is delivered but refused, which confirms nothing.
    Server().Answer("/api/reward/login_handle", [](const Seen&) { return Answer{200, Envelope(1, nullptr, "down")}; });
    Start();
    ASSERT_EQ(SeenOn("/api/reward/login_handle").size(), 1u);
    EXPECT_EQ(Guids(SeenOn("/api/reward/login_handle")[0]), (std::vector<int>{1, 2}));
    EXPECT_EQ(started, 2);  // the login went on
    EXPECT_EQ(net::Reporter::Count(), 2u);

    // They go with the next upload; the new report's guid does not collide.
    Prize(50);
    Settle();
    auto uploads = SeenOn("/api/reward/handle");
    // One upload clears the whole backlog: the two loaded reports and the new one go together, and
    // the backend confirms all three.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(Guids(uploads[0]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(net::Reporter::Count(), 0u);

    // A login report that is confirmed removes what it names.
    net::Reporter::AddReportArg(net::ReportArg{7, 1, Json::array(), 1, 0});
    Server().Reset();
    Backend();
    Start();
    EXPECT_EQ(SeenOn("/api/reward/login_handle").size(), 1u);
    EXPECT_EQ(net::Reporter::Count(), 0u);
}

}  // namespace
