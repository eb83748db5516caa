// vexel-server in-process: the game backend and the general backend on two
// loopback HTTP listeners, over one store (SQLite or PostgreSQL).
//
//   server::ServerOptions options;
//   options.signingKey = key;               // the 32-character URL-signing key, by value
//   options.databasePath = dataDir + "/server.db";
//   server::ReferenceServer backend;
//   std::string error;
//   if (!backend.Start(options, error)) ...;          // error says what and why
//   backend.GamePort(), backend.GeneralPort();        // the bound ports (0 asks for free ones)
//   ...
//   backend.Stop();                                   // also done by the destructor
//
// Configuration: options.config, else the bundled configuration (with the
// game's level regions from assets/config/checkpoint.json when present). Load
// a file with LoadServerConfigFile (server_config.hpp); its errors name the key.
//
// Store: options.databasePath is a SQLite file (":memory:" for a private
// in-memory store) or a PostgreSQL connection URI ("postgresql://..."), the
// store for several backend processes on one database; options.dbPoolSize
// connections at most per process.
//
// Tokens: authorization tokens are derived from options.tokenSecret. Left
// empty, the secret is read from options.tokenSecretFile, else kept in the
// file "<database>.secret" (either file is created on first start, readable
// by the owner only), or is random for ":memory:". With PostgreSQL the secret
// must be given (every process must derive the same tokens); it is never
// kept in the database, whose backups would then give the tokens away.
//
// HTTP: two event-driven listeners (HttpListener, http_listener.hpp) with the
// bounds of options.limits; each serves requests on its own threads. Start
// returns once both accept connections, and fails when a port is in use.
// Logs one line per request (path, player, code, time taken), never a secret
// or a token.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "server/backend_types.hpp"
#include "server/general_backend.hpp"
#include "server/http_listener.hpp"
#include "server/server_config.hpp"

namespace server {

struct ServerOptions {
    std::string gameHost = "127.0.0.1";
    int gamePort = 0;
    std::string generalHost = "127.0.0.1";
    int generalPort = 0;
    std::string databasePath = ":memory:";
    std::string signingKey;
    std::string tokenSecret;
    std::string tokenSecretFile;
    int dbPoolSize = 0;          // 0: one connection per game request thread
    std::optional<ServerConfig> config;
    Clock clock;                 // default: the system clock
    int threadsPerListener = 0;  // 0: enough for 64 requests at once (the general one gets up to 16)
    HttpLimits limits;           // body size, connections, deadlines (threads come from above)
    GeneralLimits generalLimits; // what the general backend keeps, and its allowance per address
    bool logRequests = true;
    // A folder made by scripts/web: the browser game, served at "/" of the
    // game listener with the general backend under "/general" (web_files.hpp).
    std::string webDir;
};

class ReferenceServer {
public:
    ReferenceServer();
    ~ReferenceServer();
    ReferenceServer(const ReferenceServer&) = delete;
    ReferenceServer& operator=(const ReferenceServer&) = delete;

    bool Start(const ServerOptions& options, std::string& error);
    void Stop();
    bool Running() const;

    int GamePort() const;
    int GeneralPort() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads the token secret kept beside a database, creating it when missing.
bool LoadOrCreateSecretFile(const std::string& path, std::string& secret, std::string& error);

}  // namespace server
