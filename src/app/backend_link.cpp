#include "app/backend_link.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/log.hpp"
#include "common/request_signature.hpp"
#include "net/general_stage.hpp"
#include "net/qz_util.hpp"
#ifndef VEXEL_NO_BUNDLED_BACKEND
#include "server/reference_server.hpp"
#include "server/secure_random.hpp"
#include "server/server_config.hpp"
#else
namespace server {
// The browser build links no backend; its link's pointer to one stays empty.
class ReferenceServer {};
}  // namespace server
#endif

namespace app {
namespace {

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

#ifndef VEXEL_NO_BUNDLED_BACKEND
bool WriteOwnerOnly(const std::string& path, const std::string& text, std::string& error) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        error = "cannot write " + temp;
        return false;
    }
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}
#endif

}  // namespace

BackendLink::BackendLink() = default;
BackendLink::~BackendLink() { Stop(); }

bool BackendLink::LoadOrCreateSigningKey(const std::string& path, std::string& key, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        key = Trim(text.str());
        if (common::IsValidSigningKey(key)) return true;
        error = path + " does not hold a signing key of 32 letters and digits";
        return false;
    }
#ifdef VEXEL_NO_BUNDLED_BACKEND
    error = "no signing key in " + path;
    return false;
#else
    key = server::RandomHex(16);
    return WriteOwnerOnly(path, key + "\n", error);
#endif
}

bool BackendLink::Start(const Settings& settings, const std::string& dataDir, std::string& error) {
    if (!settings.gameBackendUrl.empty()) {
        if (settings.signingKey.empty()) {
            error = "a game backend address is set (game_backend_url / --game-backend) but no signing key: "
                    "set signing_key_file (--signing-key-file) or signing_key to the backend's key";
            return false;
        }
        if (!settings.backendConfig.empty())
            common::LogWarning("backend_config (" + settings.backendConfig +
                               ") is not used: the game speaks to the backend at " + settings.gameBackendUrl);
        m_gameUrl = settings.gameBackendUrl;
        m_generalUrl = settings.generalBackendUrl;
        net::QzUtil::Configure(m_gameUrl, settings.signingKey);
        net::GeneralStage::SetDomain(m_generalUrl);
        common::LogInfo("game backend " + m_gameUrl +
                        (m_generalUrl.empty() ? "; no general backend" : "; general backend " + m_generalUrl));
        return true;
    }
#ifdef VEXEL_NO_BUNDLED_BACKEND
    (void)dataDir;
    error = "this build has no bundled backend: it needs a game backend address (game_backend_url), "
            "which the page is given by the vexel-server that serves it";
    return false;
#else
    namespace fs = std::filesystem;
    const std::string folder = dataDir + "/backend";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the bundled backend's folder " + folder + ": " + ec.message();
        return false;
    }
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);

    std::string key;
    if (!LoadOrCreateSigningKey(folder + "/signing_key", key, error)) return false;

    server::ServerOptions options;
    options.databasePath = folder + "/server.db";
    options.signingKey = key;
    options.threadsPerListener = 4;
    if (!settings.backendConfig.empty()) {
        server::ServerConfig config;
        if (!server::LoadServerConfigFile(settings.backendConfig, config, error)) {
            error = "the bundled backend's configuration (backend_config) is unusable: " + error;
            return false;
        }
        options.config = std::move(config);
    }
    auto backend = std::make_unique<server::ReferenceServer>();
    if (!backend->Start(options, error)) {
        error = "the bundled backend did not start: " + error;
        return false;
    }
    m_gameUrl = "http://127.0.0.1:" + std::to_string(backend->GamePort());
    // A general backend named in the settings wins over the bundled one.
    m_generalUrl = settings.generalBackendUrl.empty() ? "http://127.0.0.1:" + std::to_string(backend->GeneralPort())
                                                      : settings.generalBackendUrl;
    m_server = std::move(backend);
    net::QzUtil::Configure(m_gameUrl, key);
    net::GeneralStage::SetDomain(m_generalUrl);
    common::LogInfo("bundled backend on " + m_gameUrl + " (general " + m_generalUrl + "), data in " + folder +
                    (settings.backendConfig.empty() ? "" : ", configuration " + settings.backendConfig));
    return true;
#endif
}

void BackendLink::Stop() {
#ifndef VEXEL_NO_BUNDLED_BACKEND
    if (m_server) m_server->Stop();
    m_server.reset();
#endif
}

}  // namespace app
