// vexel-server admin SUBCOMMAND --db ... runs one operator command instead
// (see admin_command.hpp).
// vexel-server [--config FILE] [--db FILE|postgresql://URI] [--db-pool N]
//              [--token-secret-file FILE] [--listen HOST:PORT]
//              [--general-listen HOST:PORT] [--connections-per-address N]
//              [--web DIR] --signing-key-file FILE
// Serves the game backend and the general backend until SIGINT or SIGTERM.
// With --web DIR (made by scripts/web) the game listener also serves the
// browser game at "/", and the general backend under "/general" there.
// With a PostgreSQL URI, several processes can serve one database; they need
// the same --token-secret-file. The database password comes from PGPASSWORD
// or ~/.pgpass, never from the URI. --connections-per-address raises (or
// lowers) the 256 connections one client address may hold at once, for a
// load generator on one machine.
// Prints "listening on HOST:PORT" and "general listening on HOST:PORT" on
// stdout once both accept connections; logs go to stderr.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "common/log.hpp"
#include "common/request_signature.hpp"
#include "server/admin_command.hpp"
#include "server/reference_server.hpp"

namespace {

void Usage() {
    std::cerr << "usage: vexel-server [--config FILE] [--db FILE|postgresql://URI] [--db-pool N] "
                 "[--token-secret-file FILE] [--listen HOST:PORT] [--general-listen HOST:PORT] "
                 "[--connections-per-address N] [--web DIR] --signing-key-file FILE\n"
                 "       vexel-server admin list|show|pay|refuse|hold|release ... --db FILE (admin --help)\n";
}

bool ParseHostPort(const std::string& text, std::string& host, int& port) {
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    std::string digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(digits);
    return port <= 65535;
}

bool ParseCount(const std::string& text, int& out) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(text);
    return out >= 1;
}

bool ReadSigningKey(const std::string& path, std::string& key, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::getline(in, key);
    while (!key.empty() && (key.back() == '\r' || key.back() == ' ' || key.back() == '\t')) key.pop_back();
    if (!common::IsValidSigningKey(key)) {
        error = path + ": must hold the 32-character URL-signing key (ASCII letters and digits)";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "admin") return server::RunAdmin(argc - 2, argv + 2, std::cout, std::cerr);
    server::ServerOptions options;
    options.databasePath = "vexel-server.db";
    std::string configPath, keyPath;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        bool ok = true;
        if (flag == "--config") ok = value(configPath);
        else if (flag == "--db") ok = value(options.databasePath);
        else if (flag == "--signing-key-file") ok = value(keyPath);
        else if (flag == "--token-secret-file") ok = value(options.tokenSecretFile);
        else if (flag == "--web") ok = value(options.webDir);
        else if (flag == "--db-pool") ok = value(text) && ParseCount(text, options.dbPoolSize);
        else if (flag == "--connections-per-address") {
            int count = 0;
            ok = value(text) && ParseCount(text, count);
            options.limits.perAddressConnections = unsigned(count);
        }
        else if (flag == "--listen") ok = value(text) && ParseHostPort(text, options.gameHost, options.gamePort);
        else if (flag == "--general-listen")
            ok = value(text) && ParseHostPort(text, options.generalHost, options.generalPort);
        else if (flag == "--help" || flag == "-h") {
            Usage();
            return 0;
        } else ok = false;
        if (!ok) {
            std::cerr << "vexel-server: bad argument " << flag << "\n";
            Usage();
            return 2;
        }
    }
    if (keyPath.empty()) {
        std::cerr << "vexel-server: --signing-key-file is required\n";
        Usage();
        return 2;
    }
    std::string error;
    if (!ReadSigningKey(keyPath, options.signingKey, error)) {
        std::cerr << "vexel-server: " << error << "\n";
        return 1;
    }
    if (!configPath.empty()) {
        server::ServerConfig config;
        if (!server::LoadServerConfigFile(configPath, config, error)) {
            std::cerr << "vexel-server: " << error << "\n";
            return 1;
        }
        options.config = std::move(config);
    }

    // Every client holds a socket: allow as many as the system lets this process.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // Block the stop signals before any thread starts so only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    server::ReferenceServer backend;
    if (!backend.Start(options, error)) {
        std::cerr << "vexel-server: " << error << "\n";
        return 1;
    }
    std::cout << "listening on " << options.gameHost << ":" << backend.GamePort() << "\n"
              << "general listening on " << options.generalHost << ":" << backend.GeneralPort() << "\n"
              << std::flush;

    int received = 0;
    sigwait(&stopSignals, &received);
    common::LogInfo("vexel-server: stopping");
    backend.Stop();
    return 0;
}
