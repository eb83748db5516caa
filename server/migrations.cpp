/*
 * Holds the SQL that creates the store's tables and later reshapes them, as an ordered array
 * handed out by Migrations(). A caller compares the version recorded in its database with the
 * length of the array and runs the entries from that index on: a database at version 1 runs
 * entries 1 and 2 and ends at version 3. The steps depend on one another, since the second
 * converts columns that the first creates.
 */
#include "server/migrations.hpp"

namespace server {
namespace {

// An entry's position is its version, so a new step goes at the end; inserting or reordering would
// make existing databases skip or repeat one. In step 1 the reports key on player_id and guid
// keeps a report from being stored twice. Step 2 must fill the new columns before it drops the old
// ones. It rounds before the cast because CAST alone cuts toward zero: a product just under 70000
// would become 69999.
const Migration kMigrations[] = {
    // 1: players, handled reports, withdrawals and kept events.
    {R"sql(
CREATE TABLE players (
  id INTEGER PRIMARY KEY,
  udid TEXT NOT NULL UNIQUE,
  token_hash TEXT NOT NULL DEFAULT '',
  token_salt TEXT NOT NULL DEFAULT '',
  chips REAL NOT NULL DEFAULT 0,
  money REAL NOT NULL DEFAULT 0,
  is_organic TEXT NOT NULL DEFAULT '1',
  media_source TEXT NOT NULL DEFAULT '',
  last_guid INTEGER NOT NULL DEFAULT 0,
  dice_lifestamp INTEGER NOT NULL DEFAULT 0,
  dice_extra INTEGER NOT NULL DEFAULT 0,
  day INTEGER NOT NULL DEFAULT 0,
  ad_refills_left INTEGER NOT NULL DEFAULT 0,
  lucky_count INTEGER NOT NULL DEFAULT 0,
  lucky_status INTEGER NOT NULL DEFAULT 0,
  free_turntable_used INTEGER NOT NULL DEFAULT 0,
  fixed_rewards_paid INTEGER NOT NULL DEFAULT 0,
  fruits TEXT NOT NULL DEFAULT '{}',
  idfa TEXT NOT NULL DEFAULT '',
  appsflyer_id TEXT NOT NULL DEFAULT '',
  bundle_id TEXT NOT NULL DEFAULT '',
  device_info TEXT NOT NULL DEFAULT '',
  language TEXT NOT NULL DEFAULT '',
  timezone TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX players_token ON players(token_hash) WHERE token_hash <> '';
CREATE TABLE reports (
  player_id INTEGER NOT NULL REFERENCES players(id),
  guid INTEGER NOT NULL,
  origin INTEGER NOT NULL,
  credited INTEGER NOT NULL,
  reason TEXT NOT NULL,
  body TEXT NOT NULL,
  handled_at INTEGER NOT NULL,
  PRIMARY KEY (player_id, guid)
) WITHOUT ROWID;
CREATE TABLE withdrawals (
  id INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id),
  cash_id INTEGER NOT NULL,
  freeze_type INTEGER NOT NULL,
  freeze_amount REAL NOT NULL,
  address TEXT NOT NULL,
  status INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  currency TEXT NOT NULL,
  name TEXT NOT NULL,
  out_amount REAL NOT NULL
);
CREATE INDEX withdrawals_player ON withdrawals(player_id, id);
CREATE TABLE events (
  id INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL,
  kind TEXT NOT NULL,
  payload TEXT NOT NULL,
  at INTEGER NOT NULL
);
)sql"},

    // 2: amounts from binary floating point to whole millionths. Every amount
    // the server wrote was already rounded to six decimals, so rounding the
    // scaled value (halves away from zero) gives back exactly what was meant.
    {R"sql(
ALTER TABLE players ADD COLUMN chips_micros INTEGER NOT NULL DEFAULT 0;
ALTER TABLE players ADD COLUMN money_micros INTEGER NOT NULL DEFAULT 0;
UPDATE players SET chips_micros = CAST(round(chips * 1000000) AS INTEGER),
                   money_micros = CAST(round(money * 1000000) AS INTEGER);
ALTER TABLE players DROP COLUMN chips;
ALTER TABLE players DROP COLUMN money;
ALTER TABLE withdrawals ADD COLUMN freeze_amount_micros INTEGER NOT NULL DEFAULT 0;
ALTER TABLE withdrawals ADD COLUMN out_amount_micros INTEGER NOT NULL DEFAULT 0;
UPDATE withdrawals SET freeze_amount_micros = CAST(round(freeze_amount * 1000000) AS INTEGER),
                       out_amount_micros = CAST(round(out_amount * 1000000) AS INTEGER);
ALTER TABLE withdrawals DROP COLUMN freeze_amount;
ALTER TABLE withdrawals DROP COLUMN out_amount;
)sql"},

    // 3: credited shots of 7 or more bubbles that no turntable spin has used up.
    {R"sql(
ALTER TABLE players ADD COLUMN spin_shots_unspent INTEGER NOT NULL DEFAULT 0;
)sql"},
};

}  // namespace

// The span views a static array, so it stays valid while the program runs, and its size is the
// newest schema version.
std::span<const Migration> Migrations() { return kMigrations; }

}  // namespace server
