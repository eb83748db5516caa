// One value of a query's first row in a SQLite file the test reads beside a
// running store ("" when there is none); `flags` SQLITE_OPEN_READWRITE lets
// the statement change the file.
#pragma once

#include <sqlite3.h>

#include <string>

namespace servertest {

inline std::string SqliteValue(const std::string& path, const std::string& sql, int flags = SQLITE_OPEN_READONLY) {
    sqlite3* conn = nullptr;
    std::string value;
    if (sqlite3_open_v2(path.c_str(), &conn, flags, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(conn, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(conn);
    return value;
}

}  // namespace servertest
