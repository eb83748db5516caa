// The store's schema as numbered steps: step N (from 1) brings a database at
// version N-1 to version N. A database records the version it is at and is
// only ever moved forward by these steps, in order, each in a transaction of
// its own. Steps are never edited once released; a change is a new step.
//
// Money and coin amounts are whole millionths in 64-bit integer columns (the
// *_micros columns, see micros.hpp) from version 2 on.
#pragma once

#include <span>

namespace server {

// One step in each dialect; the two differ only where the databases do
// (row ids, 64-bit integer and float column types).
struct Migration {
    const char* sqlite;
    const char* postgres;
};

std::span<const Migration> Migrations();

}  // namespace server
