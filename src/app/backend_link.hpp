// Where the server link sends its requests, decided once at start-up:
//  - --offline: nowhere;
//  - a game backend address (game_backend_url / --game-backend): that backend,
//    which needs the deployment's signing key, and the general backend's
//    address if one is set;
//  - no address: the bundled backend, started here in-process on loopback
//    with free ports, its database and token secret under
//    <data dir>/backend/, and a signing key made on first start and kept
//    there, readable by the owner only, serving its built-in configuration
//    or the operator's file named by backend_config. It stops with the
//    process.
#pragma once

#include <memory>
#include <string>

#include "app/settings.hpp"

namespace server {
class ReferenceServer;
}

namespace app {

class BackendLink {
public:
    BackendLink();
    ~BackendLink();
    BackendLink(const BackendLink&) = delete;
    BackendLink& operator=(const BackendLink&) = delete;

    // False with a message for the player when the link cannot be set up.
    bool Start(const Settings& settings, const std::string& dataDir, std::string& error);
    void Stop();

    bool Embedded() const { return m_server != nullptr; }
    const std::string& GameUrl() const { return m_gameUrl; }
    const std::string& GeneralUrl() const { return m_generalUrl; }

    // Reads the key kept in `path`, or makes one and writes it owner-only.
    static bool LoadOrCreateSigningKey(const std::string& path, std::string& key, std::string& error);

private:
    std::unique_ptr<server::ReferenceServer> m_server;
    std::string m_gameUrl;
    std::string m_generalUrl;
};

}  // namespace app
