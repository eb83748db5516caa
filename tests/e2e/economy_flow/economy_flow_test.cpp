// A scripted game against vexel-server, end to end: the player starts two
// settled shots short of prop time, plays until no ball is left, and the
// backend's coins and money for the player come out equal to what the game
// showed when it ended.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../e2e_process.hpp"
#include "common/json.hpp"
#include "common/request_signature.hpp"
#include "server/rule_state.hpp"
#include "server/storage.hpp"
#include "server/server_config.hpp"

namespace {

namespace fs = std::filesystem;
using common::Json;

const std::string kKey = "E2eEconomyKey0123456789abcdefghi";

using e2e::Child;
using e2e::ReadFile;
using e2e::ReadTrace;

int PortOf(const std::string& listeningLine) { return std::stoi(listeningLine.substr(listeningLine.rfind(':') + 1)); }

// A shot every 105 frames, aimed high across the board, so that every
// release has a landing cell.
Json ShotScript(int shots) {
    const int xs[] = {200, 880, 540, 350, 730, 130, 950, 450, 630};
    Json script = Json::array();
    for (int i = 0; i < shots; ++i) {
        const int at = 60 + 105 * i;
        const int x = xs[i % 9];
        script.push_back({{"frame", at}, {"touch", "down"}, {"x", x}, {"y", 760}});
        script.push_back({{"frame", at + 6}, {"touch", "move"}, {"x", x + 4}, {"y", 756}});
        script.push_back({{"frame", at + 12}, {"touch", "up"}, {"x", x + 4}, {"y", 756}});
    }
    return script;
}

Json AutoLogin(int port, const std::string& authorization) { return e2e::AutoLogin(port, authorization, kKey); }

std::vector<int> RequestKinds(const std::vector<Json>& trace) {
    std::vector<int> kinds;
    for (const auto& l : trace)
        if (l.contains("request")) kinds.push_back(l["request"]["kind"].get<int>());
    return kinds;
}

int FirstIndex(const std::vector<int>& v, int x) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == x) return static_cast<int>(i);
    return -1;
}

// The backend mirrors the game's points toward prop time from the shots it
// credits, so the player's account starts two points short of it as the
// game's preferences do: created under the game's device id, then given the
// points in the store.
void StartShortOfPropTime(int port, const std::string& dir) {
    const std::string udid = "0e2e0000-0000-4000-8000-00000000e2e0";
    std::ofstream(dir + "/game/advertising_id.txt") << udid << "\n";
    common::RequestArgs args = {{"udid", udid}, {"timestamp", std::to_string(std::time(nullptr))}, {"version", "3"}};
    common::SignRequestArgs(args, "", kKey);
    httplib::Client http("127.0.0.1", port);
    auto res = http.Post("/api/user/guest", httplib::Params(args.begin(), args.end()));
    ASSERT_TRUE(res && Json::parse(res->body)["code"] == 0) << (res ? res->body : "no answer");

    std::string error;
    auto store = server::OpenSqliteStorage(dir + "/server.db", error);
    ASSERT_TRUE(store) << error;
    store->Run([&](server::StorageSession& session) {
        auto player = session.FindPlayerByUdid(udid);
        ASSERT_TRUE(player);
        server::RuleState rules = server::RuleState::Parse(player->rulesJson);
        rules.propPoints = 98;
        player->rulesJson = rules.Dump();
        session.UpdatePlayer(*player);
    });
}

TEST(EconomyFlow, BallsRunOutPropTimeRunsAndTheBackendHoldsWhatTheGameShowed) {
    const std::string dir = (fs::temp_directory_path() / ("vexel-e2e-economy-" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir + "/game");
    std::ofstream(dir + "/key") << kKey << "\n";
    std::ofstream(dir + "/settings.json") << "{}";
    // The bundled backend's tables and levels, with balls that refill more
    // slowly than the scripted game lasts, so that it ends out of balls; ten
    // shots more than the cap are scripted.
    Json backend = Json::parse(server::BundledConfigText());
    backend["checkpoint"] = Json::parse(ReadFile(VEXEL_CHECKPOINT));
    backend["ball_energy"]["recovery_interval_time"] = 3600;
    std::ofstream(dir + "/config.json") << backend.dump();
    const int cap = backend["ball_energy"]["max_physical_strength"].get<int>();
    const int scripted = cap + 10;
    std::ofstream(dir + "/input.json") << ShotScript(scripted).dump();
    // Two points short of prop time; a luck value that keeps the turntable
    // out of the way, so every touch of the script reaches the board.
    const Json prefs = {{"version", 1},
                        {"entries",
                         {{"PropTimeV", {{"type", "int"}, {"value", 98}}},
                          {"Vexel_RateHelper_X", {{"type", "float"}, {"value", -1000.0}}},
                          {"sendCount", {{"type", "int"}, {"value", 4}}}}}};
    std::ofstream(dir + "/game/preferences.json") << prefs.dump();

    Child server({VEXEL_SERVER_BIN, "--config", dir + "/config.json", "--db", dir + "/server.db", "--listen", "127.0.0.1:0", "--general-listen",
                  "127.0.0.1:0", "--signing-key-file", dir + "/key"},
                 true);
    const std::string gameLine = server.ReadLine(), generalLine = server.ReadLine();
    ASSERT_EQ(gameLine.rfind("listening on ", 0), 0u) << gameLine;
    const int port = PortOf(gameLine);
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    const std::string generalUrl = "http://127.0.0.1:" + std::to_string(PortOf(generalLine));
    StartShortOfPropTime(port, dir);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    const std::string frames = std::to_string(60 + 105 * scripted + 800);
    Child game({VEXEL_GAME_BIN, "--headless", "--seed", "3", "--frames", frames, "--data-dir", dir + "/game", "--trace",
                dir + "/trace.jsonl", "--input", dir + "/input.json", "--game-backend", url, "--general-backend",
                generalUrl, "--signing-key-file", dir + "/key", "--settings", dir + "/settings.json", "--ads", "none"},
               false);
    ASSERT_EQ(game.Wait(300), 0);
    const auto trace = ReadTrace(dir + "/trace.jsonl");

    // The conversation in its order: version, login, then the advertising id
    // and the configuration; reports only once the board is up.
    const std::vector<int> kinds = RequestKinds(trace);
    const int version = FirstIndex(kinds, 1), login = FirstIndex(kinds, 2), config = FirstIndex(kinds, 7),
              idfa = FirstIndex(kinds, 8), report = FirstIndex(kinds, 15);
    ASSERT_EQ(version, 0);
    EXPECT_GT(login, version);
    EXPECT_GT(config, login);
    EXPECT_GT(idfa, login);
    EXPECT_GT(report, config);

    int shots = 0;
    bool bombAfterPropTime = false, noBallPanel = false, loaded = false;
    for (const auto& l : trace) {
        if (l.contains("load")) loaded = true;
        if (l.contains("shot")) {
            ++shots;
            if (l["shot"]["type"] == 3001) bombAfterPropTime = true;
        }
        if (l.contains("uicmd") && l["uicmd"] == 10014) noBallPanel = true;
    }
    EXPECT_TRUE(loaded);
    EXPECT_EQ(shots, cap);  // the backend's cap of balls, and not one more
    EXPECT_TRUE(noBallPanel) << "the extra-balls panel was never asked for";
    EXPECT_TRUE(bombAfterPropTime) << "prop time never served its bombs";

    const std::string log = ReadFile(dir + "/game/vexel-bubbles.log");
    EXPECT_NE(log.find("prop time starts"), std::string::npos);
    std::smatch shown;
    const std::regex balances("balances shown: coins ([0-9,]+), money \\$([0-9.]+)");
    ASSERT_TRUE(std::regex_search(log, shown, balances)) << "no closing balances in the log";
    std::string coinsShown = shown[1];
    coinsShown.erase(std::remove(coinsShown.begin(), coinsShown.end(), ','), coinsShown.end());

    const Json stored = Json::parse(ReadFile(dir + "/game/preferences.json"));
    const std::string authorization = stored["entries"]["Vexel_AUTHORIZATION"]["value"].get<std::string>();
    const Json reply = AutoLogin(port, authorization);
    ASSERT_EQ(reply["code"], 0) << reply.dump();
    const Json& balance = reply["data"]["balance"];
    EXPECT_EQ(std::stod(common::TextForm(balance["chips"])), std::stod(coinsShown));
    EXPECT_EQ(std::lround(std::stod(common::TextForm(balance["money"])) * 100), std::lround(std::stod(shown[2]) * 100));
    EXPECT_GT(std::stod(shown[2]), 0) << "prop time's dollar bubbles paid nothing";
    fs::remove_all(dir);
}

}  // namespace
