// SQLite behind the Storage interface: one connection in WAL mode, guarded by
// one lock (SQLite serialises writers anyway, and every request writes), with
// prepared statements kept for the life of the connection. Schema changes are
// numbered migrations recorded in PRAGMA user_version; a newer file than this
// build knows is refused rather than guessed at.
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "server/storage.hpp"

namespace server {
namespace {

const char* const kMigrations[] = {
    // 1: players, handled reports, withdrawals and kept events.
    R"sql(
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
)sql",
};

constexpr int kSchemaVersion = static_cast<int>(sizeof(kMigrations) / sizeof(kMigrations[0]));

const char* const kPlayerColumns =
    "id, udid, token_hash, token_salt, chips, money, is_organic, media_source, last_guid, "
    "dice_lifestamp, dice_extra, day, ad_refills_left, lucky_count, lucky_status, "
    "free_turntable_used, fixed_rewards_paid, fruits, idfa, appsflyer_id, bundle_id, "
    "device_info, language, timezone, created_at";

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t v) { return Check(sqlite3_bind_int64(stmt_, index, v)); }
    Statement& Bind(int index, int v) { return Check(sqlite3_bind_int64(stmt_, index, v)); }
    Statement& Bind(int index, double v) { return Check(sqlite3_bind_double(stmt_, index, v)); }
    Statement& Bind(int index, const std::string& v) {
        return Check(sqlite3_bind_text(stmt_, index, v.data(), int(v.size()), SQLITE_TRANSIENT));
    }

    // True while a row is available.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("storage: ") + sqlite3_errmsg(db_));
    }

    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    double Real(int col) const { return sqlite3_column_double(stmt_, col); }
    std::string Text(int col) const {
        const unsigned char* text = sqlite3_column_text(stmt_, col);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  std::size_t(sqlite3_column_bytes(stmt_, col)))
                    : std::string();
    }

private:
    Statement& Check(int rc) {
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("storage: ") + sqlite3_errmsg(db_));
        return *this;
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

class SqliteStorage final : public Storage, private StorageSession {
public:
    explicit SqliteStorage(sqlite3* db) : db_(db) {}
    ~SqliteStorage() override {
        if (checkpointer_.joinable()) {
            {
                std::lock_guard lock(checkpointMutex_);
                stopping_ = true;
            }
            checkpointWake_.notify_all();
            checkpointer_.join();
        }
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        if (checkpointDb_) {
            sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            sqlite3_close(checkpointDb_);
        }
        sqlite3_close(db_);
    }

    // Moves the WAL into the database file from a connection of its own, a
    // few times a second. Left to the writer, every thousandth page would make
    // one request pay for the checkpoint's disk syncs.
    void StartCheckpointer(sqlite3* checkpointDb) {
        checkpointDb_ = checkpointDb;
        sqlite3_busy_timeout(checkpointDb_, 1000);
        Exec("PRAGMA wal_autocheckpoint = 0");
        checkpointer_ = std::thread([this] {
            std::unique_lock lock(checkpointMutex_);
            while (!stopping_) {
                checkpointWake_.wait_for(lock, std::chrono::milliseconds(250));
                if (stopping_) break;
                sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
        });
    }

    void Run(const std::function<void(StorageSession&)>& work) override {
        std::lock_guard lock(mutex_);
        Exec("BEGIN IMMEDIATE");
        try {
            work(*this);
            Exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : "unknown error";
            sqlite3_free(message);
            throw std::runtime_error("storage: " + text);
        }
    }

private:
    Statement Prepare(const std::string& sql) {
        auto it = statements_.find(sql);
        if (it == statements_.end()) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                   &stmt, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("storage: ") + sqlite3_errmsg(db_));
            it = statements_.emplace(sql, stmt).first;
        }
        return Statement(db_, it->second);
    }

    static PlayerRecord ReadPlayer(const Statement& s) {
        PlayerRecord p;
        int c = 0;
        p.id = s.Int(c++);
        p.udid = s.Text(c++);
        p.tokenHash = s.Text(c++);
        p.tokenSalt = s.Text(c++);
        p.chips = s.Real(c++);
        p.money = s.Real(c++);
        p.isOrganic = s.Text(c++);
        p.mediaSource = s.Text(c++);
        p.lastGuid = s.Int(c++);
        p.diceLifestamp = s.Int(c++);
        p.diceExtra = int(s.Int(c++));
        p.day = s.Int(c++);
        p.adRefillsLeft = int(s.Int(c++));
        p.luckyCount = int(s.Int(c++));
        p.luckyStatus = int(s.Int(c++));
        p.freeTurntableUsed = int(s.Int(c++));
        p.fixedRewardsPaid = int(s.Int(c++));
        p.fruitsJson = s.Text(c++);
        p.idfa = s.Text(c++);
        p.appsflyerId = s.Text(c++);
        p.bundleId = s.Text(c++);
        p.deviceInfo = s.Text(c++);
        p.language = s.Text(c++);
        p.timezone = s.Text(c++);
        p.createdAt = s.Int(c++);
        return p;
    }

    // Binds every column but id, from parameter 1 on; returns the next index.
    static int BindPlayer(Statement& s, const PlayerRecord& p) {
        int i = 1;
        for (const std::string* text : {&p.udid, &p.tokenHash, &p.tokenSalt}) s.Bind(i++, *text);
        s.Bind(i++, p.chips);
        s.Bind(i++, p.money);
        s.Bind(i++, p.isOrganic);
        s.Bind(i++, p.mediaSource);
        s.Bind(i++, p.lastGuid);
        s.Bind(i++, p.diceLifestamp);
        for (int v : {p.diceExtra}) s.Bind(i++, v);
        s.Bind(i++, p.day);
        for (int v : {p.adRefillsLeft, p.luckyCount, p.luckyStatus, p.freeTurntableUsed, p.fixedRewardsPaid})
            s.Bind(i++, v);
        for (const std::string* text : {&p.fruitsJson, &p.idfa, &p.appsflyerId, &p.bundleId,
                                        &p.deviceInfo, &p.language, &p.timezone})
            s.Bind(i++, *text);
        s.Bind(i++, p.createdAt);
        return i;
    }

    std::optional<PlayerRecord> FindPlayerWhere(const char* where, const auto& value) {
        Statement s = Prepare(std::string("SELECT ") + kPlayerColumns + " FROM players WHERE " + where);
        s.Bind(1, value);
        if (!s.Step()) return std::nullopt;
        return ReadPlayer(s);
    }

    std::optional<PlayerRecord> FindPlayerById(std::int64_t id) override {
        return FindPlayerWhere("id = ?1", id);
    }
    std::optional<PlayerRecord> FindPlayerByUdid(const std::string& udid) override {
        return FindPlayerWhere("udid = ?1", udid);
    }
    std::optional<PlayerRecord> FindPlayerByTokenHash(const std::string& tokenHash) override {
        if (tokenHash.empty()) return std::nullopt;
        return FindPlayerWhere("token_hash = ?1 AND token_hash <> ''", tokenHash);
    }

    std::int64_t InsertPlayer(const PlayerRecord& p) override {
        Statement s = Prepare(
            "INSERT INTO players (udid, token_hash, token_salt, chips, money, is_organic, "
            "media_source, last_guid, dice_lifestamp, dice_extra, day, ad_refills_left, "
            "lucky_count, lucky_status, free_turntable_used, fixed_rewards_paid, fruits, idfa, "
            "appsflyer_id, bundle_id, device_info, language, timezone, created_at) VALUES "
            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
            "?19, ?20, ?21, ?22, ?23, ?24)");
        BindPlayer(s, p);
        s.Step();
        return sqlite3_last_insert_rowid(db_);
    }

    void UpdatePlayer(const PlayerRecord& p) override {
        Statement s = Prepare(
            "UPDATE players SET udid = ?1, token_hash = ?2, token_salt = ?3, chips = ?4, "
            "money = ?5, is_organic = ?6, media_source = ?7, last_guid = ?8, "
            "dice_lifestamp = ?9, dice_extra = ?10, day = ?11, ad_refills_left = ?12, "
            "lucky_count = ?13, lucky_status = ?14, free_turntable_used = ?15, "
            "fixed_rewards_paid = ?16, fruits = ?17, idfa = ?18, appsflyer_id = ?19, "
            "bundle_id = ?20, device_info = ?21, language = ?22, timezone = ?23, "
            "created_at = ?24 WHERE id = ?25");
        int next = BindPlayer(s, p);
        s.Bind(next, p.id);
        s.Step();
    }

    bool IsReportHandled(std::int64_t playerId, std::int64_t guid) override {
        Statement s = Prepare("SELECT 1 FROM reports WHERE player_id = ?1 AND guid = ?2");
        s.Bind(1, playerId).Bind(2, guid);
        return s.Step();
    }

    void InsertReport(const ReportRecord& r) override {
        Statement s = Prepare(
            "INSERT INTO reports (player_id, guid, origin, credited, reason, body, handled_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        s.Bind(1, r.playerId).Bind(2, r.guid).Bind(3, r.origin).Bind(4, r.credited ? 1 : 0);
        s.Bind(5, r.reason).Bind(6, r.body).Bind(7, r.handledAt);
        s.Step();
    }

    std::int64_t InsertWithdrawal(const WithdrawalRecord& w) override {
        Statement s = Prepare(
            "INSERT INTO withdrawals (player_id, cash_id, freeze_type, freeze_amount, address, "
            "status, created_at, updated_at, currency, name, out_amount) VALUES "
            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        s.Bind(1, w.playerId).Bind(2, w.cashId).Bind(3, w.freezeType).Bind(4, w.freezeAmount);
        s.Bind(5, w.address).Bind(6, w.status).Bind(7, w.createdAt).Bind(8, w.updatedAt);
        s.Bind(9, w.currency).Bind(10, w.name).Bind(11, w.outAmount);
        s.Step();
        return sqlite3_last_insert_rowid(db_);
    }

    std::vector<WithdrawalRecord> ListWithdrawals(std::int64_t playerId) override {
        Statement s = Prepare(
            "SELECT id, player_id, cash_id, freeze_type, freeze_amount, address, status, "
            "created_at, updated_at, currency, name, out_amount FROM withdrawals "
            "WHERE player_id = ?1 ORDER BY id DESC");
        s.Bind(1, playerId);
        std::vector<WithdrawalRecord> list;
        while (s.Step()) {
            WithdrawalRecord w;
            w.id = s.Int(0);
            w.playerId = s.Int(1);
            w.cashId = int(s.Int(2));
            w.freezeType = int(s.Int(3));
            w.freezeAmount = s.Real(4);
            w.address = s.Text(5);
            w.status = int(s.Int(6));
            w.createdAt = s.Int(7);
            w.updatedAt = s.Int(8);
            w.currency = s.Text(9);
            w.name = s.Text(10);
            w.outAmount = s.Real(11);
            list.push_back(std::move(w));
        }
        return list;
    }

    void InsertEvent(std::int64_t playerId, const std::string& kind, const std::string& payload,
                     std::int64_t at) override {
        Statement s = Prepare("INSERT INTO events (player_id, kind, payload, at) VALUES (?1, ?2, ?3, ?4)");
        s.Bind(1, playerId).Bind(2, kind).Bind(3, payload).Bind(4, at);
        s.Step();
    }

    sqlite3* db_;
    std::mutex mutex_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;

    sqlite3* checkpointDb_ = nullptr;
    std::thread checkpointer_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
};

int UserVersion(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}

}  // namespace

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot be opened");
        sqlite3_close(db);
        return nullptr;
    }
    auto storage = std::make_unique<SqliteStorage>(db);
    try {
        sqlite3_busy_timeout(db, 5000);
        // WAL lets readers of the file (backups, inspection) run beside the
        // server; NORMAL sync is durable across a process crash and only risks
        // the last commits on power loss, which is what keeps a commit per
        // request cheap.
        storage->Exec("PRAGMA journal_mode = WAL");
        storage->Exec("PRAGMA synchronous = NORMAL");
        storage->Exec("PRAGMA foreign_keys = ON");
        int version = UserVersion(db);
        if (version < 0 || version > kSchemaVersion) {
            error = path + ": schema version " + std::to_string(version) +
                    " is newer than this server knows (" + std::to_string(kSchemaVersion) + ")";
            return nullptr;
        }
        for (int v = version; v < kSchemaVersion; ++v) {
            storage->Exec("BEGIN IMMEDIATE");
            try {
                storage->Exec(kMigrations[v]);
                storage->Exec(("PRAGMA user_version = " + std::to_string(v + 1)).c_str());
                storage->Exec("COMMIT");
            } catch (...) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        }
        if (path != ":memory:" && !path.empty()) {
            sqlite3* checkpointDb = nullptr;
            if (sqlite3_open_v2(path.c_str(), &checkpointDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                nullptr) != SQLITE_OK) {
                sqlite3_close(checkpointDb);
                throw std::runtime_error("cannot open a second connection for checkpoints");
            }
            storage->StartCheckpointer(checkpointDb);
        }
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return nullptr;
    }
    return storage;
}

}  // namespace server
