// The operator's commands (`vexel-server admin`) on the database a running
// server uses, for both stores: a hold sends new withdrawals to review, pay
// and refuse settle them (a refusal gives the frozen amount back), a settled
// withdrawal stays settled, and every change leaves an audit row naming the
// operator. The game's history shows the statuses they set.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "backend_client.hpp"
#include "postgres_cluster.hpp"

namespace {

namespace fs = std::filesystem;
using common::Json;
using servertest::BackendClient;
using servertest::PostgresCluster;
using servertest::RunningServer;

enum class Kind { Sqlite, Postgres };

struct Ran {
    int status = -1;
    std::string out;
};

// Runs `vexel-server args...` and collects what it prints on `stream` (1: stdout, 2: stderr).
Ran Server(const std::vector<std::string>& args, int stream = 1) {
    std::vector<std::string> all{std::string(VEXEL_BINARY_DIR) + "/server/vexel-server"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        // The operator comes from the command line only.
        unsetenv("USER");
        dup2(out[1], stream);
        ::close(out[0]);
        ::close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(out[1]);
    Ran ran;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) ran.out.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

Ran Admin(std::vector<std::string> args) {
    args.insert(args.begin(), "admin");
    return Server(args);
}

class AdminCommands : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::Postgres) {
            PostgresCluster& cluster = PostgresCluster::Shared();
            ASSERT_TRUE(cluster.Running()) << cluster.Error();
            db = cluster.CreateDatabase();
        } else {
            dir = fs::temp_directory_path() / ("vexel-admin-" + std::to_string(::getpid()));
            fs::remove_all(dir);
            fs::create_directories(dir);
            db = (dir / "store.db").string();
        }
        server = std::make_unique<RunningServer>(servertest::CashoutConfig(), 4, server::HttpLimits{}, db);
        ASSERT_TRUE(server->started) << server->startError;
        client = std::make_unique<BackendClient>(server->backend.GamePort());
        auto login = client->Post("/api/user/guest", {{"timestamp", std::to_string(server->now.load())},
                                                     {"udid", "player"}, {"version", "3"}});
        ASSERT_EQ(login.body["code"], 0) << login.text;
        id = std::to_string(login.body["data"]["user_id"].get<std::int64_t>());
        token = login.body["data"]["authorization"].get<std::string>();
    }
    void TearDown() override {
        server.reset();
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Requests the $1 offer; its status as the game's history shows it.
    int CashOut() {
        EXPECT_EQ(servertest::RequestWithdrawal(*client, id, token, server->now.load(), 7), 303);
        return History()[0]["status"].get<int>();
    }
    Json History() { return client->Post("/api/withdraw/history", {}, token).body["data"]; }
    double Money() {
        auto reply = client->Post("/api/user/auto_login", {{"timestamp", std::to_string(server->now.load())},
                                                          {"udid", "player"}, {"version", "3"}},
                                  token);
        return std::stod(common::TextForm(reply.body["data"]["balance"]["money"]));
    }
    Ran Run(std::vector<std::string> args) {
        args.insert(args.end(), {"--db", db});
        return Admin(args);
    }

    fs::path dir;
    std::string db;
    std::unique_ptr<RunningServer> server;
    std::unique_ptr<BackendClient> client;
    std::string id, token;
};

TEST_P(AdminCommands, HoldPayRefuseAndReleaseAreAuditedAndShownInTheHistory) {
    ASSERT_EQ(CashOut(), 1) << "queued";
    const std::string first = common::TextForm(History()[0]["id"]);

    EXPECT_EQ(Run({"hold", id, "--operator", "alice"}).status, 0);
    ASSERT_EQ(CashOut(), 103) << "held for review";
    const std::string second = common::TextForm(History()[0]["id"]);
    EXPECT_DOUBLE_EQ(Money(), 3);

    Ran listed = Run({"list", "--json"});
    ASSERT_EQ(listed.status, 0);
    Json rows = Json::parse(listed.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(common::TextForm(rows[0]["id"]), second) << "held ones first";
    EXPECT_EQ(rows[0]["status"], 103);

    EXPECT_EQ(Run({"pay", first, "--operator", "alice"}).status, 0);
    EXPECT_EQ(Run({"refuse", second, "--operator", "bob"}).status, 0);
    EXPECT_DOUBLE_EQ(Money(), 4) << "the refused dollar is back";
    Json history = History();
    EXPECT_EQ(history[0]["status"], 4);
    EXPECT_EQ(history[1]["status"], 3);

    // Settled stays settled: no second refund, no change, no audit row.
    const struct {
        const char* command;
        std::string withdrawal;
    } settled[] = {{"refuse", second}, {"pay", second}, {"refuse", first}, {"pay", "999"}};
    for (const auto& c : settled) EXPECT_EQ(Run({c.command, c.withdrawal, "--operator", "bob"}).status, 1) << c.command;
    EXPECT_DOUBLE_EQ(Money(), 4);

    EXPECT_EQ(Run({"release", id, "--operator", "alice"}).status, 0);
    EXPECT_EQ(CashOut(), 1);

    Ran audit = Run({"audit", "--json"});
    ASSERT_EQ(audit.status, 0);
    Json changes = Json::parse(audit.out);
    ASSERT_EQ(changes.size(), 4u) << audit.out;
    const char* expected[][3] = {{"release", "alice", "player "},
                                 {"refuse", "bob", "withdrawal "},
                                 {"pay", "alice", "withdrawal "},
                                 {"hold", "alice", "player "}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(changes[i]["action"], expected[i][0]);
        EXPECT_EQ(changes[i]["operator"], expected[i][1]);
        EXPECT_EQ(changes[i]["target"].get<std::string>().rfind(expected[i][2], 0), 0u) << changes[i].dump();
        EXPECT_FALSE(changes[i]["at"].get<std::string>().empty());
    }

    Ran shown = Run({"show", id, "--json"});
    ASSERT_EQ(shown.status, 0);
    Json player = Json::parse(shown.out);
    EXPECT_EQ(player["held"], false);
    EXPECT_EQ(player["money"], "3");
    EXPECT_EQ(player["withdrawals"].size(), 3u);
    EXPECT_EQ(player["prize_check"]["failed"], false);
}

TEST_P(AdminCommands, BadCommandLinesChangeNothing) {
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"pay", "1"}, 2},                            // a change names its operator
        {{"pay", "x", "--operator", "a"}, 2},
        {{"hold", "--operator", "a"}, 2},
        {{"frobnicate", "--operator", "a"}, 2},
        {{"hold", "999", "--operator", "a"}, 1},      // no such player
        {{"pay", "1", "--operator", "two words"}, 2},
    };
    for (const auto& c : cases) {
        Ran ran = Admin([&] {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"--db", db});
            return args;
        }());
        EXPECT_EQ(ran.status, c.status) << c.args[0];
    }
    EXPECT_EQ(Json::parse(Run({"audit", "--json"}).out).size(), 0u);
    Ran help = Admin({"--help"});
    EXPECT_EQ(help.status, 0);
    // The server's own usage names the same subcommands as the admin help.
    Ran top = Server({"--help"}, 2);
    ASSERT_NE(top.out.find("vexel-server admin"), std::string::npos) << top.out;
    const std::string adminLine = top.out.substr(top.out.find("vexel-server admin"));
    for (const char* name : {"list", "show", "pay", "refuse", "hold", "release", "audit"}) {
        EXPECT_NE(help.out.find(std::string("  ") + name + " "), std::string::npos) << name;
        EXPECT_NE(adminLine.find(name), std::string::npos) << name << " in: " << top.out;
    }
}

INSTANTIATE_TEST_SUITE_P(BothStores, AdminCommands, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& info) { return info.param == Kind::Sqlite ? "Sqlite" : "Postgres"; });

}  // namespace
