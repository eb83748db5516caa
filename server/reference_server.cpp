#include "server/reference_server.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "server/web_files.hpp"
#include "server/http_listener.hpp"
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
    std::unique_ptr<WebFiles> web;  // with --web only
    HttpListener gameHttp;
    HttpListener generalHttp;
    bool running = false;
};

namespace {

BackendRequest ToBackendRequest(const HttpRequest& http) {
    BackendRequest request;
    request.method = http.method;
    request.path = http.path;
    request.args = ParseForm(http.query);
    // Body fields are merged over the query, so the body wins on a repeated name: a=1 in the URL
    // and a=2 in the form gives a=2.
    if (http.method == "POST") {
        common::RequestArgs form = ParseForm(http.body);
        for (auto& [key, value] : form) request.args[key] = std::move(value);
    }
    request.authorization = http.authorization;
    request.origin = http.origin;
    request.host = http.host;
    request.peer = http.peer;
    return request;
}

}  // namespace

// Callers pass an empty error, because success after reading an existing file is judged by error
// still being empty. The secret is the first line without its newline, and fewer than 32
// characters is refused.
bool LoadOrCreateSecretFile(const std::string& path, std::string& secret, std::string& error) {
    // The result says whether the file could be opened, not whether the secret is good: a short
    // secret returns true with error set, so a file that exists is reported and not replaced.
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
    // The process id keeps processes that start together from writing into each other's draft.
    std::string draft = path + ".new-" + std::to_string(::getpid());
    int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        error = path + ": cannot create the token secret";
        return false;
    }
    std::string line = fresh + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    // The system call stands before "&& ok" so that it runs even after an earlier failure; the
    // other way round, a failed write would skip the close and leak the descriptor. The flush
    // comes before the link, so the final name is not given to unflushed data.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // Unlike a rename, link fails when the target exists, so a secret another process has put in
    // place is not overwritten.
    bool linked = ok && ::link(draft.c_str(), path.c_str()) == 0;
    // Taken before the unlink below, which may change errno.
    bool lost = ok && !linked && errno == EEXIST;
    ::unlink(draft.c_str());
    // Another process got there first: its secret is used and the fresh one is dropped.
    if (lost) return read() && error.empty();
    if (!linked) {
        error = path + ": cannot write the token secret";
        return false;
    }
    secret = fresh;
    return true;
}

// Defined here and not in the header because destroying the unique_ptr needs the complete State
// type.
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
    state->general = std::make_unique<GeneralBackend>(state->config, *state->storage, clock, options.generalLimits);

    if (!options.webDir.empty()) {
        state->web = std::make_unique<WebFiles>();
        if (!state->web->Load(options.webDir, options.signingKey, error)) return false;
    }

    HttpLimits gameLimits = options.limits;
    gameLimits.threads = threads;
    HttpLimits generalLimits = options.limits;
    generalLimits.threads = std::min(threads, 16);

    State* s = state.get();
    auto game = [s](const HttpRequest& http) {
        if (http.path == "/health") return HealthResponse(*s->storage);
        if (s->web) {
            if (auto page = s->web->Handle(http)) return *page;
            if (auto path = WebFiles::GeneralPath(http.path)) {
                HttpRequest general = http;
                general.path = *path;
                return s->general->Handle(ToBackendRequest(general));
            }
        }
        BackendRequest request = ToBackendRequest(http);
        return http.path == CashoutPage::kPath ? s->cashout->Handle(request) : s->game->Handle(request);
    };
    auto general = [s](const HttpRequest& http) {
        return http.path == "/health" ? HealthResponse(*s->storage) : s->general->Handle(ToBackendRequest(http));
    };
    if (!state->gameHttp.Start("game", options.gameHost, options.gamePort, gameLimits, game,
                               options.logRequests, error)) {
        error = "game backend: " + error;
        return false;
    }
    if (!state->generalHttp.Start("general", options.generalHost, options.generalPort, generalLimits, general,
                                  options.logRequests, error)) {
        error = "general backend: " + error;
        return false;
    }
    state->running = true;
    state_ = std::move(state);
    return true;
}

// Does nothing when no server is up, so the destructor and Start can call it freely. Resetting the
// state first would pull the backends from under requests still being handled.
void ReferenceServer::Stop() {
    if (!state_) return;
    state_->gameHttp.Stop();
    state_->generalHttp.Stop();
    state_.reset();
}

bool ReferenceServer::Running() const { return state_ && state_->running; }
int ReferenceServer::GamePort() const { return state_ ? state_->gameHttp.Port() : 0; }
int ReferenceServer::GeneralPort() const { return state_ ? state_->generalHttp.Port() : 0; }

}  // namespace server
