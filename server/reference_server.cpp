#include "server/reference_server.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/log.hpp"
#include "common/reply_envelope.hpp"
#include "common/request_signature.hpp"
#include "server/cashout_page.hpp"
#include "server/form.hpp"
#include "server/game_backend.hpp"
#include "server/general_backend.hpp"
#include "server/secure_random.hpp"
#include "server/storage.hpp"
#include "server/token_book.hpp"

namespace server {

struct ReferenceServer::State {
    ServerConfig config;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<TokenBook> tokens;
    std::unique_ptr<GameBackend> game;
    std::unique_ptr<CashoutPage> cashout;
    std::unique_ptr<GeneralBackend> general;
    httplib::Server gameHttp;
    httplib::Server generalHttp;
    std::thread gameThread;
    std::thread generalThread;
    int gamePort = 0;
    int generalPort = 0;
    bool running = false;
    bool logRequests = true;
};

namespace {

// The largest request body taken, after any transfer or content decoding.
constexpr std::size_t kMaxBody = 1 << 20;

BackendRequest ToBackendRequest(const httplib::Request& req, const std::string& body) {
    BackendRequest request;
    request.method = req.method;
    request.path = req.path;
    std::size_t query = req.target.find('?');
    if (query != std::string::npos) request.args = ParseForm(std::string_view(req.target).substr(query + 1));
    if (req.method == "POST") {
        common::RequestArgs form = ParseForm(body);
        for (auto& [key, value] : form) request.args[key] = std::move(value);
    }
    request.authorization = req.get_header_value("Authorization");
    return request;
}

void Reply(const BackendResponse& response, httplib::Response& res) {
    res.status = response.status;
    for (const auto& [name, value] : response.headers) res.set_header(name, value);
    res.set_content(response.body, response.contentType.c_str());
}

void LogRequest(const char* listener, const httplib::Request& req, const BackendResponse& response,
                std::chrono::steady_clock::time_point start) {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line.setf(std::ios::fixed);
    line.precision(2);
    line << "vexel-server: " << listener << ' ' << req.method << ' ' << req.path << " player "
         << response.playerId << " code " << response.code << ' ' << ms << " ms";
    common::LogInfo(line.str());
}

BackendResponse BodyTooLarge() {
    BackendResponse response;
    response.status = 413;
    response.code = kCodeBodyTooLarge;
    response.body = common::MakeRefusalReply(kCodeBodyTooLarge, "the request body is larger than 1 MB",
                                             common::Json::object(), SystemClock())
                        .dump();
    return response;
}

// Reads every body itself, bounded after decoding, so that neither the
// library's small form limit nor an endless chunked or packed body applies.
template <typename Handler>
void Serve(httplib::Server& http, const char* listener, Handler handle, bool log) {
    auto run = [=](const httplib::Request& req, httplib::Response& res, const std::string& body, bool tooLarge) {
        auto start = std::chrono::steady_clock::now();
        const BackendResponse response = tooLarge ? BodyTooLarge() : handle(req, body);
        Reply(response, res);
        if (tooLarge || (log && req.path != "/health")) LogRequest(listener, req, response, start);
    };
    http.Get(".*", [=](const httplib::Request& req, httplib::Response& res) { run(req, res, "", false); });
    http.Post(".*", [=](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        std::string body;
        bool tooLarge = false;
        reader([&](const char* data, std::size_t length) {
            if (body.size() + length > kMaxBody) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        run(req, res, body, tooLarge);
    });
    http.set_error_handler([listener](const httplib::Request& req, httplib::Response& res) {
        if (res.status != 413) return;
        BackendResponse response = BodyTooLarge();
        Reply(response, res);
        LogRequest(listener, req, response, std::chrono::steady_clock::now());
    });
}

void Configure(httplib::Server& http, int threads) {
    http.new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
    http.set_keep_alive_max_count(100000);
    http.set_keep_alive_timeout(5);
    http.set_read_timeout(10);
    http.set_write_timeout(10);
    http.set_payload_max_length(kMaxBody);
    http.set_tcp_nodelay(true);
}

bool Listen(httplib::Server& http, const std::string& host, int port, int& bound,
            std::thread& thread, std::string& error, const char* what) {
    if (port == 0) {
        bound = http.bind_to_any_port(host);
        if (bound <= 0) {
            error = std::string(what) + ": cannot listen on " + host + ":0";
            return false;
        }
    } else {
        if (!http.bind_to_port(host, port)) {
            error = std::string(what) + ": cannot listen on " + host + ":" + std::to_string(port);
            return false;
        }
        bound = port;
    }
    thread = std::thread([&http] { http.listen_after_bind(); });
    for (int i = 0; i < 400 && !http.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

}  // namespace

bool LoadOrCreateSecretFile(const std::string& path, std::string& secret, std::string& error) {
    auto read = [&] {
        std::ifstream in(path);
        if (!in) return false;
        std::getline(in, secret);
        if (secret.size() < 32) error = path + ": the token secret is too short";
        return true;
    };
    if (read()) return error.empty();
    // Written whole under another name and linked into place, so that server
    // processes starting together agree on one secret and none reads half of it.
    std::string fresh = RandomHex(32);
    std::string draft = path + ".new-" + std::to_string(::getpid());
    int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        error = path + ": cannot create the token secret";
        return false;
    }
    std::string line = fresh + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    bool linked = ok && ::link(draft.c_str(), path.c_str()) == 0;
    bool lost = ok && !linked && errno == EEXIST;
    ::unlink(draft.c_str());
    if (lost) return read() && error.empty();
    if (!linked) {
        error = path + ": cannot write the token secret";
        return false;
    }
    secret = fresh;
    return true;
}

ReferenceServer::ReferenceServer() = default;
ReferenceServer::~ReferenceServer() { Stop(); }

namespace {
// The path both listeners answer, for load balancers and the load test: the
// process is up, and whether its database answers (a moment-old answer under
// load).
BackendResponse HealthResponse(Storage& storage) {
    BackendResponse response;
    response.contentType = "text/plain";
    if (storage.Reachable()) {
        response.body = "ok";
    } else {
        response.status = 503;
        response.body = "database unreachable";
    }
    return response;
}
}  // namespace

bool ReferenceServer::Start(const ServerOptions& options, std::string& error) {
    Stop();
    if (!common::IsValidSigningKey(options.signingKey)) {
        error = "the URL-signing key must be 32 ASCII letters and digits";
        return false;
    }
    auto state = std::make_unique<State>();
    if (options.config) {
        state->config = *options.config;
    } else if (!LoadBundledConfig(state->config, error)) {
        return false;
    }
    bool postgres = IsPostgresUri(options.databasePath);
    int threads = options.threadsPerListener > 0
                      ? options.threadsPerListener
                      : int(std::max(72u, std::thread::hardware_concurrency() + 8));
    if (postgres)
        state->storage = OpenPostgresStorage(options.databasePath,
                                             options.dbPoolSize > 0 ? options.dbPoolSize : threads, error);
    else
        state->storage = OpenSqliteStorage(options.databasePath.empty() ? ":memory:" : options.databasePath, error);
    if (!state->storage) return false;
    std::string secret = options.tokenSecret;
    if (secret.empty()) {
        if (!options.tokenSecretFile.empty()) {
            if (!LoadOrCreateSecretFile(options.tokenSecretFile, secret, error)) return false;
        } else if (postgres) {
            error = "with a PostgreSQL database the token secret must be given (a token secret file), "
                    "the same for every server process";
            return false;
        } else if (options.databasePath == ":memory:" || options.databasePath.empty()) {
            secret = RandomHex(32);
        } else if (!LoadOrCreateSecretFile(options.databasePath + ".secret", secret, error)) {
            return false;
        }
    }

    Clock clock = options.clock ? options.clock : Clock(SystemClock);
    state->tokens = std::make_unique<TokenBook>(secret);
    state->game = std::make_unique<GameBackend>(state->config, *state->storage, *state->tokens,
                                                options.signingKey, clock);
    state->cashout = std::make_unique<CashoutPage>(state->config, *state->storage, *state->tokens,
                                                   options.signingKey, clock);
    state->general = std::make_unique<GeneralBackend>(state->config, *state->storage, clock);
    state->logRequests = options.logRequests;

    Configure(state->gameHttp, threads);
    Configure(state->generalHttp, std::min(threads, 16));

    State* s = state.get();
    auto game = [s](const httplib::Request& req, const std::string& body) {
        return req.path == "/health"              ? HealthResponse(*s->storage)
               : req.path == CashoutPage::kPath ? s->cashout->Handle(ToBackendRequest(req, body))
                                                : s->game->Handle(ToBackendRequest(req, body));
    };
    auto general = [s](const httplib::Request& req, const std::string& body) {
        return req.path == "/health" ? HealthResponse(*s->storage) : s->general->Handle(ToBackendRequest(req, body));
    };
    Serve(state->gameHttp, "game", game, s->logRequests);
    Serve(state->generalHttp, "general", general, s->logRequests);

    if (!Listen(state->gameHttp, options.gameHost, options.gamePort, state->gamePort,
                state->gameThread, error, "game backend"))
        return false;
    if (!Listen(state->generalHttp, options.generalHost, options.generalPort, state->generalPort,
                state->generalThread, error, "general backend")) {
        state->gameHttp.stop();
        state->gameThread.join();
        return false;
    }
    state->running = true;
    state_ = std::move(state);
    return true;
}

void ReferenceServer::Stop() {
    if (!state_) return;
    state_->gameHttp.stop();
    state_->generalHttp.stop();
    if (state_->gameThread.joinable()) state_->gameThread.join();
    if (state_->generalThread.joinable()) state_->generalThread.join();
    state_.reset();
}

bool ReferenceServer::Running() const { return state_ && state_->running; }
int ReferenceServer::GamePort() const { return state_ ? state_->gamePort : 0; }
int ReferenceServer::GeneralPort() const { return state_ ? state_->generalPort : 0; }

}  // namespace server
