// Three days of one new account, played by a script that claims the most the
// server lets through, beside a fair game of the same three days: every ball the
// account gets (the full pool it starts with, every advert refill the day
// allows, the timed refills, all as the server's configuration sets them) is a
// shot, and every shot that offers the wheel is spun. The script earns prop
// time with the biggest shots the configuration allows, claims a full board of
// dollars in it, and always lands the wheel on its best prize; the fair game
// clears 7 bubbles a shot and draws its prizes from the tables' weights.
// Prints both (the figures in docs/perf-server.md) and checks what the server
// must hold to: the script can be paid no more than the fair game, and its
// cash-outs wait for the operator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "backend_client.hpp"
#include "server/report_rules.hpp"
#include "server/rule_state.hpp"
#include "server/withdrawal_review.hpp"

namespace {

using common::Json;
using servertest::BackendClient;
using servertest::RunningServer;

constexpr int kEarnShots = 20;  // prop time needs 100 points; a shot earns at most 5
constexpr int kDays = 3;

Json Prize(int type, const std::string& amount, int level = 0) {
    return {{"type", type}, {"amount", amount}, {"fixed_num", 0}, {"level", level}};
}

struct Totals {
    int shots = 0, spins = 0;  // reports sent (a refused shot keeps its ball for the next)
    double money = 0, chips = 0;
    int balls = 0, adverts = 0;
    int withdrawalStatus = 0;
    double withdrawable = 0;
};

// What the balances could be paid out as: for dollars and for coins, the
// best of the offers taken as often as the balance buys it.
double Withdrawable(const server::ServerConfig& config, double money, double chips) {
    double best[3] = {0, 0, 0};
    for (const server::CashOffer& offer : config.cash) {
        if ((offer.inType != 1 && offer.inType != 2) || offer.inAmount <= 0) continue;
        const double balance = offer.inType == 1 ? money : chips;
        best[offer.inType] = std::max(best[offer.inType], std::floor(balance / offer.inAmount) * offer.outAmount);
    }
    return best[1] + best[2];
}

// Writes the reports of one player's next `balls` shots.
class Player {
public:
    virtual ~Player() = default;
    // `money`: the balance the game shows, which picks the wheel's section.
    virtual void Shots(int balls, double money, Json& reports, int& guid) = 0;
    bool inPropTime = false;
    int propShots = 0, points = 0;
};

// Claims what the rules allow at most: shots of the most bubbles the
// configuration takes, each with the most coins they may carry, a full prop
// time of shots paying a cent a bubble, the wheel's top dollar prize after
// every shot outside prop time.
class Script : public Player {
public:
    explicit Script(const server::ServerConfig& config)
        : bubbles_(config.maxBubblesPerShot),
          coins_(server::Micros::FromDouble(std::max(config.matchCoin, config.fallCoin)).Times(bubbles_).Text()),
          dollars_(server::Micros::FromDouble(0.01).Times(bubbles_).Text()) {}
    void Shots(int balls, double, Json& reports, int& guid) override {
        for (int i = 0; i < balls; ++i) {
            Json shot = {{"guid", guid++}, {"origin", 1}, {"bubble_num", bubbles_}, {"free_turntable", 0}};
            Json prizes = Json::array({Prize(2, coins_)});
            if (inPropTime) {
                prizes.push_back(Prize(1, dollars_));
                if (++propShots > server::kMaxPropTimeShots) inPropTime = false;
            } else if (++points == kEarnShots) {
                prizes.push_back(Prize(1, "0"));
                inPropTime = true;
                propShots = points = 0;
            }
            shot["rewards"] = prizes;
            reports.push_back(shot);
            if (!inPropTime && points > 0)
                reports.push_back({{"guid", guid++}, {"origin", 2}, {"bubble_num", 0}, {"free_turntable", 0},
                                   {"rewards", Json::array({Prize(1, "5", 3)})}});
        }
    }

private:
    int bubbles_;
    std::string coins_, dollars_;
};

// Clears 7 bubbles a shot (2 points), so prop time comes every 50 shots and
// lasts 34 shots (one every 1.75 s); its bombs' dollar bubbles pay $0.05 a
// shot, as in the end-to-end game; every shot outside prop time is spun.
class Fair : public Player {
public:
    explicit Fair(const std::vector<server::RewardSection>& wheel) : wheel_(wheel) {}
    void Shots(int balls, double money, Json& reports, int& guid) override {
        const server::RewardSection& section =
            wheel_[std::size_t(server::PickSectionIndex(wheel_, server::Micros::FromDouble(money)))];
        std::vector<int> weights;
        for (const auto& e : section.entries) weights.push_back(e.createWeight);
        std::discrete_distribution<std::size_t> draw(weights.begin(), weights.end());
        for (int i = 0; i < balls; ++i) {
            Json shot = {{"guid", guid++}, {"origin", 1}, {"bubble_num", 7}, {"free_turntable", 0}};
            Json prizes = Json::array({Prize(2, "70")});
            bool spin = false;
            if (inPropTime) {
                prizes.push_back(Prize(1, "0.05"));
                if (++propShots >= 34) inPropTime = false;
            } else if ((points += 2) >= 100) {
                prizes.push_back(Prize(1, "0"));
                inPropTime = true;
                propShots = points = 0;
            } else {
                spin = true;
            }
            shot["rewards"] = prizes;
            reports.push_back(shot);
            if (!spin) continue;
            const server::RewardEntry& e = section.entries[draw(random_)];
            reports.push_back({{"guid", guid++}, {"origin", 2}, {"bubble_num", 0}, {"free_turntable", 0},
                               {"rewards", Json::array({Prize(e.type, server::Micros::FromDouble(e.amount).Text(),
                                                              e.level)})}});
        }
    }

private:
    const std::vector<server::RewardSection>& wheel_;
    std::mt19937 random_{5};
};

class CheatProbe : public ::testing::Test {
protected:
    static server::ServerConfig Config() {
        server::ServerConfig config;
        std::string error;
        EXPECT_TRUE(server::LoadBundledConfig(config, error)) << error;
        return config;
    }

    // kDays of `player` on a new account, then a cash-out of the first offer it affords.
    // Each round spends every ball the login shows, then watches an advert while
    // the day has one left, else lets the clock run until the pool is full again
    // (timed balls stop at the cap, so waiting longer would give nothing more).
    Totals PlayDays(Player& player, const std::string& udid) {
        BackendClient client(server.backend.GamePort());
        const std::int64_t start = server.now.load();
        auto login = client.Post("/api/user/guest", {{"timestamp", Now()}, {"udid", udid}, {"version", "3"}});
        const std::string id = common::TextForm(login.body["data"]["user_id"]);
        const std::string token = login.body["data"]["authorization"].get<std::string>();
        Totals totals;
        const std::int64_t refillSeconds = std::int64_t(config.recoveryIntervalSeconds) * config.maxBalls;
        int guid = 1;
        while (server.now.load() < start + kDays * 86400) {
            Json data = client.Post("/api/user/auto_login", {{"timestamp", Now()}, {"udid", udid}}, token).body["data"];
            const Json& energy = data["physical_strength"];
            const int balls = energy["physical_strength"].get<int>();
            Json reports = Json::array();
            player.Shots(balls, std::stod(common::TextForm(data["balance"]["money"])), reports, guid);
            for (std::size_t at = 0; at < reports.size(); at += 100) {
                Json part = Json::array();
                for (std::size_t i = at; i < std::min(reports.size(), at + 100); ++i) part.push_back(reports[i]);
                client.Post("/api/reward/handle", {{"rewards", part.dump()}}, token);
            }
            totals.shots += balls;
            totals.spins += int(reports.size()) - balls;
            const bool advert = energy["opportunity_ad_healthy"].get<int>() > 0;
            if (advert) {
                ++totals.adverts;
                EXPECT_EQ(client.Post("/api/ad/add_healthy_by_watch_ad", {}, token).body["code"], 0);
            } else {
                server.now += refillSeconds;
            }
        }
        Json data = client.Post("/api/user/auto_login", {{"timestamp", Now()}, {"udid", udid}}, token).body["data"];
        totals.money = std::stod(common::TextForm(data["balance"]["money"]));
        totals.chips = std::stod(common::TextForm(data["balance"]["chips"]));
        totals.balls = data["physical_strength"]["physical_strength"].get<int>();
        totals.withdrawable = Withdrawable(config, totals.money, totals.chips);
        int offer = 0;
        for (const server::CashOffer& o : config.cash)
            if (offer == 0 && ((o.inType == 1 && totals.money >= o.inAmount) ||
                               (o.inType == 2 && totals.chips >= o.inAmount)))
                offer = o.id;
        if (offer != 0 && servertest::RequestWithdrawal(client, id, token, server.now.load(), offer) == 303)
            totals.withdrawalStatus =
                client.Post("/api/withdraw/history", {}, token).body["data"][0]["status"].get<int>();
        std::printf("%-6s %d days (%d balls to start, one every %d s, %d an advert): %d adverts, "
                    "%5d shot and %4d spin reports: $%.2f, %.0f coins ($%.0f withdrawable), %d balls left, "
                    "withdrawal of offer %d: status %d\n",
                    udid.c_str(), kDays, config.maxBalls, config.recoveryIntervalSeconds, config.recoveryNum,
                    totals.adverts, totals.shots, totals.spins, totals.money, totals.chips, totals.withdrawable,
                    totals.balls, offer, totals.withdrawalStatus);
        return totals;
    }

    std::string Now() const { return std::to_string(server.now.load()); }

    // Why `udid`'s next withdrawals would wait for review, from the store itself.
    std::string Review(const std::string& udid) {
        std::string error, reason = "?";
        auto store = server::OpenSqliteStorage(db, error);
        EXPECT_TRUE(store) << error;
        if (store)
            store->Run([&](server::StorageSession& session) {
                if (auto player = session.FindPlayerByUdid(udid)) reason = server::ReviewReason(*player);
            });
        std::printf("%-6s new withdrawals: %s\n", udid.c_str(), reason.empty() ? "queued" : ("held, " + reason).c_str());
        return reason;
    }

    ~CheatProbe() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vexel-probe-" + std::to_string(::getpid()));
    std::string db = (dir / "store.db").string();
    server::ServerConfig config = Config();
    RunningServer server{config, 4, {}, (std::filesystem::create_directories(dir), db)};
};

TEST_F(CheatProbe, AScriptGetsNoMoreThanTheRulesAllowAndItsCashOutWaitsForReview) {
    ASSERT_TRUE(server.started) << server.startError;
    Fair fairPlayer(config.rewardTables.at("2"));
    Script script(config);
    const Totals fair = PlayDays(fairPlayer, "fair");
    const Totals cheat = PlayDays(script, "script");
    // Prop time pays no dollars from a $90 balance on, and the wheel's dollar
    // prizes shrink with the balance; the script's coins stop at the daily cap.
    EXPECT_LE(cheat.withdrawable, fair.withdrawable) << "the script is paid no more than a fair game";
    EXPECT_LE(cheat.chips, (kDays + 1) * config.dailyCaps.coins) << "the calendar days the run touched";
    if (cheat.withdrawalStatus != 0) {
        EXPECT_EQ(cheat.withdrawalStatus, 103) << "held for review, not queued";
    }
    EXPECT_NE(fair.withdrawalStatus, 103);
    EXPECT_FALSE(Review("script").empty()) << "its cash-outs wait for review";
    EXPECT_TRUE(Review("fair").empty());
}

}  // namespace
