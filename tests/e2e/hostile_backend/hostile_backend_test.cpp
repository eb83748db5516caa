// The game, headless, against backends that break one exchange at a time.
//
// One scripted backend: the reference server in this process behind two
// proxies (the game backend and the general backend) that pass every
// exchange through, except the one a case names, whose reply the case
// replaces: huge, endless, trickling, a gzip bomb, bytes that are not JSON
// or not UTF-8, or the real reply with members changed, removed or
// multiplied. The cases are rows of cases.json (see README.md there); each
// is one test, so ctest runs them side by side.
//
// Whatever the row, the run must end in time and in bounded memory, on the
// board or on the notice with its offer to try again; nothing it shows,
// stores or uploads may be a figure that is not finite or impossible; its
// log stays readable and small; and its data folder must start again
// against a backend that behaves.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../common/gzip_bomb.hpp"
#include "../e2e_process.hpp"
#include "common/json.hpp"
#include "server/reference_server.hpp"

namespace {

namespace fs = std::filesystem;
using common::Json;
using Clock = std::chrono::steady_clock;

const std::string kKey = "E2eKey0123456789abcdefghijklmnop";

// Bounds every run must keep. The sanitizer build's game takes about
// 150 MB on its own; a body kept whole or a list drawn out shows as
// gigabytes.
constexpr double kMaxPeakMb = 700;
constexpr std::uintmax_t kMaxLogBytes = 4u << 20;

// The table; VEXEL_HOSTILE_CASES names another one (trying out new rows).
Json LoadCases() {
    const char* other = std::getenv("VEXEL_HOSTILE_CASES");
    const std::string path = other ? other : VEXEL_HOSTILE_CASES;
    Json cases;
    std::string error;
    if (!common::TryParseJson(e2e::ReadFile(path), cases, &error) || !cases.is_array())
        throw std::runtime_error(path + ": " + error);
    return cases;
}

// --- replies

std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        if (hex[i] == ' ') {
            --i;
            continue;
        }
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Applies a row's "patch" to the real reply. Raw texts ("raw") stand in for
// values JSON cannot carry as numbers (1e400): a placeholder string is put
// in and replaced in the dumped text.
std::string Patched(const std::string& body, const Json& ops) {
    Json reply;
    if (!common::TryParseJson(body, reply)) return body;
    std::vector<std::pair<std::string, std::string>> raws;
    for (const Json& op : ops) {
        const Json::json_pointer at(op["at"].get<std::string>());
        if (op.contains("remove")) {
            reply[at.parent_pointer()].erase(at.back());
        } else if (op.contains("raw")) {
            const std::string mark = "@@raw" + std::to_string(raws.size()) + "@@";
            reply[at] = mark;
            raws.emplace_back("\"" + mark + "\"", op["raw"].get<std::string>());
        } else if (op.contains("fill")) {
            reply[at] = std::string(op["fill"].get<std::size_t>() << 20, 'x');
        } else if (op.contains("grow")) {
            // Copies of the first entry (or the given one) up to "grow" entries.
            Json& list = reply[at];
            const std::size_t n = op["grow"].get<std::size_t>();
            if (list.is_array()) {
                const Json first = op.contains("value") ? op["value"] : list.at(0);
                while (list.size() < n) list.push_back(first);
            } else {
                const Json first = op.contains("value") ? op["value"] : list.begin().value();
                for (std::size_t i = list.size(); i < n; ++i) common::AppendMember(list, "k" + std::to_string(i), first);
            }
        } else {
            reply[at] = op["value"];
        }
    }
    std::string text = reply.dump();
    for (const auto& [mark, raw] : raws)
        for (auto p = text.find(mark); p != std::string::npos; p = text.find(mark)) text.replace(p, mark.size(), raw);
    return text;
}

// --- the scripted backend

class HostileBackend {
public:
    explicit HostileBackend(const Json& row) : m_reply(row.value("reply", Json::object())) {
        const std::string exchange = row.value("exchange", "");
        m_general = exchange.rfind("general:", 0) == 0;
        m_path = m_general ? exchange.substr(8) : exchange;
        m_times = row.value("times", -1);
        if (m_reply.contains("gzip_bomb")) m_bomb = testing_support::GzipBomb(m_reply["gzip_bomb"]);

        server::ServerOptions options;
        options.signingKey = kKey;
        options.logRequests = false;
        std::string error;
        m_started = m_backend.Start(options, error);
        m_gamePort = Listen(m_game, m_gameThread, false);
        m_generalPort = Listen(m_generalHttp, m_generalThread, true);
    }
    ~HostileBackend() {
        m_stopping = true;
        m_game.stop();
        m_generalHttp.stop();
        if (m_gameThread.joinable()) m_gameThread.join();
        if (m_generalThread.joinable()) m_generalThread.join();
    }
    bool Started() const { return m_started && m_gamePort > 0 && m_generalPort > 0; }
    std::string GameUrl() const { return "http://127.0.0.1:" + std::to_string(m_gamePort); }
    std::string GeneralUrl() const { return "http://127.0.0.1:" + std::to_string(m_generalPort); }
    // From now on every exchange passes through unchanged.
    void Heal() { m_healed = true; }
    int Hits() const { return m_hits; }

    // Every value the game sent, decoded (query and form fields alike).
    std::vector<std::string> Uploads() const {
        std::lock_guard lock(m_mutex);
        return m_uploads;
    }

private:
    int Listen(httplib::Server& http, std::thread& thread, bool general) {
        auto handle = [this, general](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            const bool hit = !m_healed && general == m_general && req.path == m_path &&
                             (m_times < 0 || m_hits.fetch_add(1) < m_times);
            if (hit && m_times < 0) ++m_hits;
            if (hit && Break(res)) return;
            const std::string body = Forward(req, res, general);
            if (hit && m_reply.contains("patch")) res.set_content(Patched(body, m_reply["patch"]), "application/json");
        };
        http.Get(R"(/.*)", handle);
        http.Post(R"(/.*)", handle);
        const int port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([&http] { http.listen_after_bind(); });
        return port;
    }

    void Record(const httplib::Request& req) {
        std::lock_guard lock(m_mutex);
        for (const auto& [k, v] : req.params) m_uploads.push_back(k + "=" + v);
    }

    // The broken replies that do not start from the real one; false for a
    // "patch" (which does).
    bool Break(httplib::Response& res) {
        const Json& reply = m_reply;
        // A type no proxy or library compresses again on the way.
        const char* type = "application/octet-stream";
        if (reply.contains("text")) {
            res.set_content(reply["text"].get<std::string>(), type);
        } else if (reply.contains("hex")) {
            res.set_content(FromHex(reply["hex"].get<std::string>()), type);
        } else if (reply.contains("huge")) {
            res.set_content("{\"code\":0,\"data\":\"" + std::string(reply["huge"].get<std::size_t>() << 20, 'x'), type);
        } else if (reply.contains("gzip_bomb")) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(m_bomb, type);
        } else if (reply.contains("endless")) {
            res.set_chunked_content_provider(type, [this](std::size_t, httplib::DataSink& sink) {
                const std::string block(1 << 16, ' ');
                return !m_stopping && sink.write(block.data(), block.size());
            });
        } else if (reply.contains("trickle")) {
            const auto until = Clock::now() + std::chrono::seconds(reply["trickle"].get<int>());
            res.set_chunked_content_provider(type, [this, until](std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (m_stopping || Clock::now() > until) {
                    sink.done();
                    return true;
                }
                return sink.write(" ", 1);
            });
        } else {
            return false;
        }
        return true;
    }

    std::string Forward(const httplib::Request& req, httplib::Response& res, bool general) {
        httplib::Client to("127.0.0.1", general ? m_backend.GeneralPort() : m_backend.GamePort());
        httplib::Headers headers;
        if (req.has_header("Authorization")) headers.emplace("Authorization", req.get_header_value("Authorization"));
        std::string query;
        for (const auto& [k, v] : req.params)
            query += (query.empty() ? "?" : "&") + k + "=" + httplib::detail::encode_query_param(v);
        httplib::Result r = req.method == "GET"
                                ? to.Get((req.path + query).c_str(), headers)
                                : to.Post(req.path.c_str(), headers, req.body, req.get_header_value("Content-Type").c_str());
        if (!r) {
            res.status = 502;
            return "";
        }
        res.status = r->status;
        res.set_content(r->body, "application/json");
        return r->body;
    }

    const Json m_reply;
    bool m_general = false;
    std::string m_path;
    int m_times = -1;
    std::string m_bomb;
    std::atomic<int> m_hits{0};
    std::atomic<bool> m_healed{false}, m_stopping{false};
    server::ReferenceServer m_backend;
    bool m_started = false;
    httplib::Server m_game, m_generalHttp;
    std::thread m_gameThread, m_generalThread;
    int m_gamePort = 0, m_generalPort = 0;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_uploads;
};

// --- running the game

struct GameRun {
    int status = -1;  // -1: killed for taking too long, -2: for taking too much memory
    double peakMb = 0;
    std::vector<Json> trace;
};

long ResidentMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return 0;
}

// Runs `argv` until it exits, killing it past `seconds` or kMaxPeakMb.
int Watch(const std::vector<std::string>& argv, int seconds) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    int verdict = 0;
    while (true) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return verdict != 0 ? verdict : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (verdict == 0 && Clock::now() > until) verdict = -1;
        if (verdict == 0 && ResidentMb(pid) > kMaxPeakMb) verdict = -2;
        if (verdict != 0) ::kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

class HostileBackendCase : public ::testing::TestWithParam<Json> {
protected:
    void SetUp() override {
        m_dir = (fs::temp_directory_path() / ("vexel-hostile-" + std::to_string(::getpid()) + "-" +
                                              GetParam()["name"].get<std::string>()))
                    .string();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir + "/assets");
        std::ofstream(m_dir + "/key") << kKey << "\n";
        std::ofstream(m_dir + "/settings.json") << "{}";
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(m_dir);
    }

    GameRun RunGame(const Json& row, HostileBackend* backend, int frames, bool withAssets, const std::string& tag) {
        const char* game = std::getenv("VEXEL_HOSTILE_GAME_BIN");
        std::vector<std::string> argv = {game ? game : VEXEL_GAME_BIN, "--headless", "--seed", "1", "--frames",
                                         std::to_string(frames), "--data-dir", m_dir + "/game", "--trace",
                                         m_dir + "/" + tag + ".trace", "--stats", m_dir + "/" + tag + ".stats",
                                         "--settings", m_dir + "/settings.json", "--ads", "skip"};
        if (backend)
            argv.insert(argv.end(), {"--game-backend", backend->GameUrl(), "--general-backend", backend->GeneralUrl(),
                                     "--signing-key-file", m_dir + "/key"});
        else
            argv.push_back("--offline");
        if (withAssets) argv.insert(argv.end(), {"--assets-dir", m_dir + "/assets"});
        if (row.contains("input")) argv.insert(argv.end(), {"--input", std::string(VEXEL_E2E_DATA) + "/" + row["input"].get<std::string>()});
        GameRun run;
        run.status = Watch(argv, row.value("seconds", 120));
        std::istringstream stats(e2e::ReadFile(m_dir + "/" + tag + ".stats"));
        for (std::string key; stats >> key;)
            if (key == "peak_resident_mb") stats >> run.peakMb;
        if (run.status == 0) run.trace = e2e::ReadTrace(m_dir + "/" + tag + ".trace");
        return run;
    }

    // The same data folder starts again once the backend (or the packaged
    // data) behaves.
    void ExpectStartsAgain(const Json& row, HostileBackend* backend, bool offline) {
        if (backend) backend->Heal();
        Json again = row;
        again.erase("input");
        const GameRun second = RunGame(again, backend, offline ? 120 : 400, false, "again");
        ASSERT_EQ(second.status, 0) << "the data folder did not start again; see " << m_dir;
        EXPECT_TRUE(e2e::Has(second.trace, "load")) << "the second start never reached the board";
    }

    std::string m_dir;
};


bool ValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + n >= text.size() + (n == 0)) return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

// A value that is not a finite figure, as a word of its own ("nan", "-inf",
// "Infinity"), or a figure past what any balance could hold.
const std::regex kNonFinite(R"((^|[^A-Za-z])-?(nan|inf|infinity)([^A-Za-z]|$))", std::regex::icase);

void ExpectOnlyFiniteFigures(const std::string& where, const std::string& text) {
    EXPECT_FALSE(std::regex_search(text, kNonFinite)) << where << " holds a figure that is not finite: " << text.substr(0, 400);
}

TEST_P(HostileBackendCase, EndsSensiblyInBoundedTimeAndMemoryAndStartsAgain) {
    const Json& row = GetParam();
    const Json assets = row.value("assets", Json::object());
    for (const auto& [path, text] : assets.items()) {
        fs::create_directories(fs::path(m_dir + "/assets/" + path).parent_path());
        std::ofstream(m_dir + "/assets/" + path, std::ios::binary) << text.get<std::string>();
    }
    // Files the data folder holds before the first start (pending reports).
    fs::create_directories(m_dir + "/game");
    const Json data = row.value("data", Json::object());
    for (const auto& [name, text] : data.items()) std::ofstream(m_dir + "/game/" + name) << text.get<std::string>();
    const bool offline = row.value("offline", false);
    std::unique_ptr<HostileBackend> backend;
    if (!offline) {
        backend = std::make_unique<HostileBackend>(row);
        ASSERT_TRUE(backend->Started());
    }

    const GameRun run = RunGame(row, backend.get(), row.value("frames", 600), true, "hostile");
    ASSERT_NE(run.status, -1) << "the game did not end within " << row.value("seconds", 120) << " s";
    ASSERT_NE(run.status, -2) << "the game went past " << kMaxPeakMb << " MB";
    const std::string expect = row.value("expect", "either");
    if (expect == "stops") {
        // A start that cannot go on says why and exits with its error status.
        EXPECT_EQ(run.status, 1) << "see " << m_dir;
        EXPECT_NE(e2e::ReadFile(m_dir + "/game/vexel-bubbles.log").find(row.value("says", "[error]")), std::string::npos);
        ExpectStartsAgain(row, backend.get(), offline);
        return;
    }
    ASSERT_EQ(run.status, 0) << "see " << m_dir;
    EXPECT_GT(run.peakMb, 0);
    EXPECT_LT(run.peakMb, kMaxPeakMb);
    if (backend) {
        EXPECT_GT(backend->Hits(), 0) << "the broken exchange never happened";
    }

    const bool board = e2e::Has(run.trace, "load");
    const bool notice = e2e::HasUiCommand(run.trace, 10017) && e2e::HasUiCommand(run.trace, 10064);
    if (expect == "board") {
        EXPECT_TRUE(board) << "the board never loaded";
    } else if (expect == "notice") {
        EXPECT_TRUE(notice && !board) << "no notice with its offer to try again";
    } else {
        EXPECT_TRUE(board || notice) << "neither the board nor the notice";
    }

    // The log: readable, small, and every line the game's own.
    std::string log;
    std::uintmax_t logBytes = 0;
    for (const char* name : {"vexel-bubbles.log", "vexel-bubbles.log.1"}) {
        const std::string part = e2e::ReadFile(m_dir + "/game/" + name);
        logBytes += part.size();
        log += part;
    }
    EXPECT_LT(logBytes, kMaxLogBytes);
    EXPECT_TRUE(ValidUtf8(log)) << "the log holds bytes that are not UTF-8";
    std::istringstream lines(log);
    const std::regex own(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[(info|warning|error)\] )");
    const std::regex shown(R"(\[info\] balances shown: coins ([0-9,]+), money \$([0-9.]+)$)");
    int balanceLines = 0, foreignLines = 0;
    std::string lastBalances, firstForeign;
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_search(line, own)) {
            if (foreignLines++ == 0) firstForeign = line.substr(0, 200);
            continue;
        }
        if (line.find("] balances shown: ") < 40) {
            ++balanceLines;
            lastBalances = line;
        }
    }
    EXPECT_EQ(foreignLines, 0) << "log lines the game did not write, the first: " << firstForeign;
    EXPECT_EQ(balanceLines, 1) << "one closing balance line, none forged by a reply";
    EXPECT_TRUE(std::regex_search(lastBalances, shown)) << "impossible balances: " << lastBalances;

    // What the game stored and uploaded.
    ExpectOnlyFiniteFigures("preferences.json", e2e::ReadFile(m_dir + "/game/preferences.json"));
    ExpectOnlyFiniteFigures("Reports.txt", e2e::ReadFile(m_dir + "/game/Reports.txt"));
    if (backend)
        for (const std::string& upload : backend->Uploads()) ExpectOnlyFiniteFigures("an upload", upload);

    ExpectStartsAgain(row, backend.get(), offline);
}

std::string CaseName(const ::testing::TestParamInfo<Json>& info) { return info.param["name"].get<std::string>(); }

INSTANTIATE_TEST_SUITE_P(Rows, HostileBackendCase, ::testing::ValuesIn(LoadCases()), CaseName);

}  // namespace
