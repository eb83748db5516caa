// A PostgreSQL server of the tests' own: initdb into a temporary folder, the
// server on a Unix socket in that folder (no TCP port, so it never meets
// another test's), stopped and removed when the test program ends. Run as
// root (as CI does), the server runs as the "postgres" user (else "nobody"),
// since PostgreSQL refuses to run as root.
//
// The server binaries are looked for in $VEXEL_PG_BINDIR, then the newest
// /usr/lib/postgresql/*/bin, then PATH. When none can start, Shared().error
// says why, and the tests that need it fail with that message.
#pragma once

#include <sys/types.h>

#include <string>

namespace servertest {

class PostgresCluster {
public:
    // Started on first use, for the whole test program.
    static PostgresCluster& Shared();

    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool Running() const { return pid_ > 0; }
    const std::string& Error() const { return error_; }

    // A new, empty database; its connection URI.
    std::string CreateDatabase();
    std::string Uri(const std::string& database) const;
    // Runs SQL as the cluster's superuser; false with `error` on failure.
    bool Exec(const std::string& uri, const std::string& sql, std::string& error) const;
    // One value of a query's first row, "" when there is none.
    std::string Query(const std::string& uri, const std::string& sql) const;

private:
    PostgresCluster();
    bool Start();

    std::string dir_;
    pid_t pid_ = -1;
    std::string error_;
    int databases_ = 0;
};

}  // namespace servertest
