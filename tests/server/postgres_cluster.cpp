#include "postgres_cluster.hpp"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace servertest {
namespace {

namespace fs = std::filesystem;

// A folder named by the environment variable is returned unchecked, and Start looks for the
// programs in it. An empty variable counts as unset; an empty result means that nothing was found.
std::string FindBinDir() {
    if (const char* dir = std::getenv("VEXEL_PG_BINDIR"); dir && *dir) return dir;
    std::vector<fs::path> versions;
    std::error_code ec;
    // With the error code passed in, a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(entry.path() / "bin" / "initdb")) versions.push_back(entry.path() / "bin");
    // Newest first, compared as numbers: as text, "9" would sort above "16". The paths end in
    // "/bin", so the version is the name of the parent folder.
    std::sort(versions.begin(), versions.end(), [](const fs::path& a, const fs::path& b) {
        return std::atoi(a.parent_path().filename().c_str()) > std::atoi(b.parent_path().filename().c_str());
    });
    if (!versions.empty()) return versions.front().string();
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        std::string dir;
        while (std::getline(dirs, dir, ':'))
            if (!dir.empty() && fs::exists(fs::path(dir) / "initdb") && fs::exists(fs::path(dir) / "postgres"))
                return dir;
    }
    return "";
}

// With drop false the child keeps the current user, and uid and gid are ignored.
struct RunAs {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Forks and runs `argv` (as `as`), output to `log`. Only async-signal-safe
// calls between fork and exec: the test program has threads.
pid_t Spawn(const std::vector<std::string>& args, const RunAs& as, const std::string& log) {
    // Built before the fork, because allocating memory is not async-signal-safe. The pointers
    // refer to the strings in args, which outlive the call.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Appending lets initdb and postgres share one log. Close-on-exec drops this descriptor in the
    // new program, while the copies made by dup2 stay open as its output.
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) return -1;
    if (as.drop && fchown(out, as.uid, as.gid) != 0) {
        ::close(out);
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = ::open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(out, 1);
        dup2(out, 2);
        // The user is changed last: once root is given up, the groups could no longer be set.
        if (as.drop && (setgroups(0, nullptr) != 0 || setgid(as.gid) != 0 || setuid(as.uid) != 0)) _exit(126);
        // The test's own folder may be closed to the server's user.
        if (chdir("/") != 0) _exit(126);
        // execv returns only when it fails. _exit then ends the child without running the test
        // program's exit handlers, and the nonzero status tells a waiting parent.
        execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(out);
    return pid;
}

// Keeps the last 1500 bytes, where the reason for a failure is likely to be; a file that cannot be
// read gives "".
std::string Tail(const std::string& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

}  // namespace

PostgresCluster& PostgresCluster::Shared() {
    // Constructed once, even when threads race to the first call, and destroyed at normal program
    // exit, which stops the server.
    static PostgresCluster cluster;
    return cluster;
}

PostgresCluster::PostgresCluster() {
    if (!Start()) {
        error_ = "PostgreSQL could not be started for the tests (packages postgresql and libpq-dev, "
                 "see scripts/debian-packages-test.txt and -play.txt): " + error_;
    }
}

PostgresCluster::~PostgresCluster() {
    if (pid_ > 0) {
        kill(pid_, SIGINT);  // fast shutdown: ends sessions, no waiting for clients
        int status = 0;
        // Waits up to 200 x 25 ms = 5 s. If the loop reaps the child, the next waitpid returns -1
        // rather than 0, so SIGKILL is not sent to a pid that may have been reused.
        for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

bool PostgresCluster::Start() {
    std::string bin = FindBinDir();
    if (bin.empty()) {
        error_ = "initdb and postgres were not found";
        return false;
    }
    if (!fs::exists(bin + "/initdb") || !fs::exists(bin + "/postgres")) {
        error_ = "there is no initdb and postgres in " + bin;
        return false;
    }
    // As root the server runs as another user, who may not reach into $TMPDIR.
    fs::path base = geteuid() == 0 ? fs::path("/tmp") : fs::temp_directory_path();
    std::string pattern = (base / "vexel-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        error_ = "cannot make a temporary folder";
        return false;
    }
    // Recorded before the remaining steps, so the destructor removes the folder if one of them
    // fails.
    dir_ = pattern;
    RunAs as;
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        if (!user) user = getpwnam("nobody");
        if (!user) {
            error_ = "running as root, and there is no postgres or nobody user to run the server as";
            return false;
        }
        as = {true, user->pw_uid, user->pw_gid};
        if (chown(dir_.c_str(), as.uid, as.gid) != 0) {
            error_ = "cannot hand " + dir_ + " to the server's user";
            return false;
        }
    }
    std::string data = dir_ + "/data";
    std::string log = dir_ + "/server.log";
    pid_t init = Spawn({bin + "/initdb", "-D", data, "-U", "vexel", "--auth=trust", "--no-sync", "-E", "UTF8",
                        "--locale=C", "--no-instructions"},
                       as, log);
    int status = 0;
    // The exit status has a meaning only if the program ended by itself, hence WIFEXITED comes
    // first.
    if (init < 0 || waitpid(init, &status, 0) != init || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error_ = "initdb failed: " + Tail(log);
        return false;
    }
    // Durability is not under test here (killing the server processes is; the
    // database stays up), so the cluster skips its disk syncs.
    pid_ = Spawn({bin + "/postgres", "-D", data, "-k", dir_, "-c", "listen_addresses=", "-c", "port=5432",
                  "-c", "max_connections=400", "-c", "fsync=off", "-c", "synchronous_commit=off",
                  "-c", "full_page_writes=off", "-c", "shared_buffers=64MB"},
                 as, log);
    if (pid_ < 0) {
        error_ = "cannot start postgres";
        return false;
    }
    std::string uri = Uri("postgres");
    // 600 tries of 50 ms make the 30 s named below. A server that exits early is noticed in the
    // same loop, and resetting pid_ then makes Running() false and keeps the destructor from
    // signalling a reaped process.
    for (int i = 0; i < 600; ++i) {
        if (PQping(uri.c_str()) == PQPING_OK) return true;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "postgres stopped at start: " + Tail(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = "postgres did not accept connections within 30 s: " + Tail(log);
    return false;
}

// The host part is left empty and the folder is passed as a parameter: libpq takes a host that
// starts with a slash as a socket directory, and the port selects the socket file in it.
std::string PostgresCluster::Uri(const std::string& database) const {
    return "postgresql://vexel@/" + database + "?host=" + dir_ + "&port=5432";
}

std::string PostgresCluster::CreateDatabase() {
    // The counter keeps names apart within the program. The name holds only letters, digits and
    // underscores, so it can go into the SQL unquoted.
    std::string name = "test_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
    std::string error;
    if (!Exec(Uri("postgres"), "CREATE DATABASE " + name, error)) return "";
    return Uri(name);
}

bool PostgresCluster::Exec(const std::string& uri, const std::string& sql, std::string& error) const {
    PGconn* conn = PQconnectdb(uri.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(conn, sql.c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
    }
    // The message belongs to the connection, so it is copied before PQfinish, which is needed
    // after a failed connection too.
    if (!ok) error = PQerrorMessage(conn);
    PQfinish(conn);
    return ok;
}

// A failed connection, failed SQL, no rows and a NULL all give "", so a caller cannot tell them
// apart.
std::string PostgresCluster::Query(const std::string& uri, const std::string& sql) const {
    PGconn* conn = PQconnectdb(uri.c_str());
    std::string value;
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* r = PQexec(conn, sql.c_str());
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            value = PQgetvalue(r, 0, 0);
        PQclear(r);
    }
    PQfinish(conn);
    return value;
}

}  // namespace servertest
