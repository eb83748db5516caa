// SQLite behind the Storage interface: one connection in WAL mode, used by one
// writer thread only (SQLite serialises writers anyway, and every request
// writes), with prepared statements kept for the life of the connection.
// Schema changes are numbered migrations recorded in PRAGMA user_version; a
// newer file than this build knows is refused rather than guessed at.
//
// Group commit: requests hand their transactions to the writer, which runs
// every transaction waiting at that moment inside one SQLite transaction, each
// in a savepoint of its own, and commits them together. A request whose work
// fails is rolled back to its savepoint alone; a request is woken only once
// the commit holding its writes is done (or has failed, and then it fails
// too). Compared with each request committing on its own under one lock, the
// requests no longer queue on a mutex, and a page written by many requests
// (the same player, the same index leaf) goes to the WAL once per group.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/migrations.hpp"
#include "server/storage.hpp"

namespace server {
namespace {

// A failed statement with SQLite's result code, so a caller can tell a
// locked file from a broken one.
struct SqliteError : std::runtime_error {
    SqliteError(const std::string& what, int resultCode) : std::runtime_error(what), code(resultCode) {}
    int code;
};


const char* const kPlayerColumns =
    "id, udid, token_hash, token_salt, chips_micros, money_micros, is_organic, media_source, last_guid, "
    "dice_lifestamp, dice_extra, day, ad_refills_left, lucky_count, lucky_status, "
    "free_turntable_used, fixed_rewards_paid, fruits, idfa, appsflyer_id, bundle_id, "
    "device_info, language, timezone, created_at, spin_shots_unspent, rules, held";

const char* const kWithdrawalColumns =
    "id, player_id, cash_id, freeze_type, freeze_amount_micros, address, status, "
    "created_at, updated_at, currency, name, out_amount_micros";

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
    Statement& Bind(int index, Micros v) { return Check(sqlite3_bind_int64(stmt_, index, v.units)); }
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
    Micros Amount(int col) const { return Micros::Units(sqlite3_column_int64(stmt_, col)); }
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
        if (writer_.joinable()) {
            {
                std::lock_guard lock(queueMutex_);
                writerStopping_ = true;
            }
            queueWake_.notify_all();
            writer_.join();
        }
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

    // From here on only the writer thread touches the connection.
    void StartWriter() {
        writer_ = std::thread([this] { WriteLoop(); });
    }

    void Run(const std::function<void(StorageSession&)>& work) override {
        // The writer would wait for itself.
        if (std::this_thread::get_id() == writer_.get_id())
            throw std::logic_error("storage: a transaction cannot start another one");
        Job job;
        job.work = &work;
        {
            std::lock_guard lock(queueMutex_);
            if (writerStopping_) throw std::runtime_error("storage: the store is closing");
            queue_.push_back(&job);
        }
        queueWake_.notify_one();
        job.done.acquire();
        if (job.error) std::rethrow_exception(job.error);
    }

    void Exec(const char* sql) {
        char* message = nullptr;
        if (int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message); code != SQLITE_OK) {
            std::string text = message ? message : "unknown error";
            sqlite3_free(message);
            throw SqliteError("storage: " + text, code);
        }
    }

private:
    // One request's transaction, on the stack of the thread that waits for it.
    struct Job {
        const std::function<void(StorageSession&)>* work = nullptr;
        std::exception_ptr error;
        std::binary_semaphore done{0};
    };

    // Enough to cover every connection the server keeps at once; more waiting
    // requests go into the next group rather than making this one's commit
    // (and its wait) longer.
    static constexpr std::size_t kMaxGroup = 128;

    void WriteLoop() {
        std::vector<Job*> group;
        for (;;) {
            {
                std::unique_lock lock(queueMutex_);
                queueWake_.wait(lock, [this] { return !queue_.empty() || writerStopping_; });
                if (queue_.empty()) return;  // closing, and nothing is left waiting
                std::size_t n = std::min(queue_.size(), kMaxGroup);
                group.assign(queue_.begin(), queue_.begin() + std::ptrdiff_t(n));
                queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(n));
            }
            CommitGroup(group);
            // A job is gone as soon as its thread wakes: nothing touches it after this.
            for (Job* job : group) job->done.release();
            group.clear();
        }
    }

    void CommitGroup(const std::vector<Job*>& group) {
        bool open = false;
        std::size_t first = 0;  // the first job of the open transaction
        // Fails every job of the open transaction that had not failed yet.
        auto failOpen = [&](std::size_t end, const std::exception_ptr& error) {
            for (std::size_t j = first; j < end; ++j)
                if (!group[j]->error) group[j]->error = error;
            open = false;
        };
        for (std::size_t i = 0; i < group.size(); ++i) {
            Job& job = *group[i];
            try {
                if (!open) {
                    Prepare("BEGIN IMMEDIATE").Step();
                    open = true;
                    first = i;
                }
            } catch (...) {
                job.error = std::current_exception();
                continue;
            }
            try {
                Prepare("SAVEPOINT request").Step();
                (*job.work)(*this);
                Prepare("RELEASE request").Step();
            } catch (...) {
                job.error = std::current_exception();
                // Some failures (disk full, I/O errors) make SQLite roll back the
                // whole transaction: the jobs before this one lost their writes.
                if (sqlite3_get_autocommit(db_) ||
                    sqlite3_exec(db_, "ROLLBACK TO request; RELEASE request", nullptr, nullptr, nullptr) !=
                        SQLITE_OK) {
                    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                    failOpen(i, job.error);
                }
            }
        }
        if (!open) return;
        try {
            Prepare("COMMIT").Step();
        } catch (...) {
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            failOpen(group.size(), std::current_exception());
        }
    }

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
        p.chips = s.Amount(c++);
        p.money = s.Amount(c++);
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
        p.spinShotsUnspent = int(s.Int(c++));
        p.rulesJson = s.Text(c++);
        p.held = s.Int(c++) != 0;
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
        s.Bind(i++, p.spinShotsUnspent);
        s.Bind(i++, p.rulesJson);
        s.Bind(i++, p.held ? 1 : 0);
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
            "INSERT INTO players (udid, token_hash, token_salt, chips_micros, money_micros, is_organic, "
            "media_source, last_guid, dice_lifestamp, dice_extra, day, ad_refills_left, "
            "lucky_count, lucky_status, free_turntable_used, fixed_rewards_paid, fruits, idfa, "
            "appsflyer_id, bundle_id, device_info, language, timezone, created_at, "
            "spin_shots_unspent, rules, held) VALUES "
            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
            "?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27)");
        BindPlayer(s, p);
        s.Step();
        return sqlite3_last_insert_rowid(db_);
    }

    void UpdatePlayer(const PlayerRecord& p) override {
        Statement s = Prepare(
            "UPDATE players SET udid = ?1, token_hash = ?2, token_salt = ?3, chips_micros = ?4, "
            "money_micros = ?5, is_organic = ?6, media_source = ?7, last_guid = ?8, "
            "dice_lifestamp = ?9, dice_extra = ?10, day = ?11, ad_refills_left = ?12, "
            "lucky_count = ?13, lucky_status = ?14, free_turntable_used = ?15, "
            "fixed_rewards_paid = ?16, fruits = ?17, idfa = ?18, appsflyer_id = ?19, "
            "bundle_id = ?20, device_info = ?21, language = ?22, timezone = ?23, "
            "created_at = ?24, spin_shots_unspent = ?25, rules = ?26, held = ?27 WHERE id = ?28");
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
            "VALUES (?1, ?2, ?3, ?4, ?5, '', ?6)");
        s.Bind(1, r.playerId).Bind(2, r.guid).Bind(3, r.origin).Bind(4, r.credited ? 1 : 0);
        s.Bind(5, r.reason).Bind(6, r.handledAt);
        s.Step();
    }

    std::int64_t InsertWithdrawal(const WithdrawalRecord& w) override {
        Statement s = Prepare(
            "INSERT INTO withdrawals (player_id, cash_id, freeze_type, freeze_amount_micros, address, "
            "status, created_at, updated_at, currency, name, out_amount_micros) VALUES "
            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        s.Bind(1, w.playerId).Bind(2, w.cashId).Bind(3, w.freezeType).Bind(4, w.freezeAmount);
        s.Bind(5, w.address).Bind(6, w.status).Bind(7, w.createdAt).Bind(8, w.updatedAt);
        s.Bind(9, w.currency).Bind(10, w.name).Bind(11, w.outAmount);
        s.Step();
        return sqlite3_last_insert_rowid(db_);
    }

    static WithdrawalRecord ReadWithdrawal(const Statement& s) {
        WithdrawalRecord w;
        w.id = s.Int(0);
        w.playerId = s.Int(1);
        w.cashId = int(s.Int(2));
        w.freezeType = int(s.Int(3));
        w.freezeAmount = s.Amount(4);
        w.address = s.Text(5);
        w.status = int(s.Int(6));
        w.createdAt = s.Int(7);
        w.updatedAt = s.Int(8);
        w.currency = s.Text(9);
        w.name = s.Text(10);
        w.outAmount = s.Amount(11);
        return w;
    }

    std::vector<WithdrawalRecord> ReadWithdrawals(Statement& s) {
        std::vector<WithdrawalRecord> list;
        while (s.Step()) list.push_back(ReadWithdrawal(s));
        return list;
    }

    std::vector<WithdrawalRecord> ListWithdrawals(std::int64_t playerId) override {
        Statement s = Prepare(std::string("SELECT ") + kWithdrawalColumns +
                              " FROM withdrawals WHERE player_id = ?1 ORDER BY id DESC");
        s.Bind(1, playerId);
        return ReadWithdrawals(s);
    }

    std::vector<WithdrawalRecord> ListAllWithdrawals(int status, int limit) override {
        Statement s = Prepare(std::string("SELECT ") + kWithdrawalColumns +
                              " FROM withdrawals WHERE ?1 = 0 OR status = ?1 ORDER BY id DESC LIMIT ?2");
        s.Bind(1, status).Bind(2, limit);
        return ReadWithdrawals(s);
    }

    std::optional<WithdrawalRecord> FindWithdrawal(std::int64_t id) override {
        Statement s = Prepare(std::string("SELECT ") + kWithdrawalColumns + " FROM withdrawals WHERE id = ?1");
        s.Bind(1, id);
        if (!s.Step()) return std::nullopt;
        return ReadWithdrawal(s);
    }

    void UpdateWithdrawalStatus(std::int64_t id, int status, std::int64_t at) override {
        Statement s = Prepare("UPDATE withdrawals SET status = ?1, updated_at = ?2 WHERE id = ?3");
        s.Bind(1, status).Bind(2, at).Bind(3, id);
        s.Step();
    }

    std::vector<ReportRecord> RecentReports(std::int64_t playerId, int limit) override {
        Statement s = Prepare(
            "SELECT player_id, guid, origin, credited, reason, handled_at FROM reports "
            "WHERE player_id = ?1 ORDER BY guid DESC LIMIT ?2");
        s.Bind(1, playerId).Bind(2, limit);
        std::vector<ReportRecord> list;
        while (s.Step()) {
            ReportRecord r;
            r.playerId = s.Int(0);
            r.guid = s.Int(1);
            r.origin = int(s.Int(2));
            r.credited = s.Int(3) != 0;
            r.reason = s.Text(4);
            r.handledAt = s.Int(5);
            list.push_back(std::move(r));
        }
        return list;
    }

    void InsertAudit(const AuditRecord& a) override {
        Statement s = Prepare(
            "INSERT INTO audit (at, operator, action, target, detail) VALUES (?1, ?2, ?3, ?4, ?5)");
        s.Bind(1, a.at).Bind(2, a.operatorName).Bind(3, a.action).Bind(4, a.target).Bind(5, a.detail);
        s.Step();
    }

    std::vector<AuditRecord> ListAudit(int limit) override {
        Statement s = Prepare("SELECT id, at, operator, action, target, detail FROM audit ORDER BY id DESC LIMIT ?1");
        s.Bind(1, limit);
        std::vector<AuditRecord> list;
        while (s.Step()) list.push_back({s.Int(0), s.Int(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5)});
        return list;
    }

    void InsertEvent(std::int64_t playerId, const std::string& kind, const std::string& payload,
                     std::int64_t at, int keep) override {
        InsertKeepingNewest(playerId, "", kind, payload, at, keep);
    }

    void InsertDeviceEvent(const std::string& kind, const std::string& device, const std::string& payload,
                           std::int64_t at, int keep) override {
        InsertKeepingNewest(0, device, kind, payload, at, keep);
    }

    // An event of a player (no device) or of a device (player 0), and only
    // the `keep` newest of its kind for that player or device after it.
    void InsertKeepingNewest(std::int64_t playerId, const std::string& device, const std::string& kind,
                             const std::string& payload, std::int64_t at, int keep) {
        {
            Statement s = Prepare(
                "INSERT INTO events (player_id, kind, payload, at, device) VALUES (?1, ?2, ?3, ?4, ?5)");
            s.Bind(1, playerId).Bind(2, kind).Bind(3, payload).Bind(4, at).Bind(5, device);
            s.Step();
        }
        const std::string owner = device.empty() ? "player_id" : "device";
        Statement s = Prepare("DELETE FROM events WHERE " + owner + " = ?1 AND kind = ?2 AND id <= (SELECT id FROM events "
                              "WHERE " + owner + " = ?1 AND kind = ?2 ORDER BY id DESC LIMIT 1 OFFSET ?3)");
        if (device.empty()) s.Bind(1, playerId);
        else s.Bind(1, device);
        s.Bind(2, kind).Bind(3, keep);
        s.Step();
    }

    bool ClaimOnce(const std::string& key, std::int64_t at) override {
        {
            Statement s = Prepare("DELETE FROM used_once WHERE at < ?1");
            s.Bind(1, at - 2 * 86400);
            s.Step();
        }
        Statement s = Prepare("INSERT OR IGNORE INTO used_once (key, at) VALUES (?1, ?2)");
        s.Bind(1, key).Bind(2, at);
        s.Step();
        return sqlite3_changes(db_) == 1;
    }

    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;

    std::thread writer_;
    std::mutex queueMutex_;
    std::condition_variable queueWake_;
    std::deque<Job*> queue_;
    bool writerStopping_ = false;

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
        // A second process opening the same file at this moment can hold it
        // for longer than the busy handler waits, and switching the journal
        // mode does not wait at all: a step that finds the file locked is
        // tried again for a while.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto retryWhileLocked = [&](auto&& step) {
            for (;;) {
                try {
                    return step();
                } catch (const SqliteError& e) {
                    int code = e.code & 0xff;
                    if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || std::chrono::steady_clock::now() > giveUp)
                        throw;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
        };
        retryWhileLocked([&] { storage->Exec("PRAGMA journal_mode = WAL"); });
        storage->Exec("PRAGMA synchronous = NORMAL");
        storage->Exec("PRAGMA foreign_keys = ON");
        // The version is read inside the write transaction: another process
        // opening the same file may have migrated it meanwhile.
        const int latest = int(Migrations().size());
        for (bool done = false; !done;) {
            done = retryWhileLocked([&] {
                storage->Exec("BEGIN IMMEDIATE");
                int version = UserVersion(db);
                if (version < 0 || version >= latest) {
                    storage->Exec("COMMIT");
                    if (version == latest) return true;
                    throw std::runtime_error("schema version " + std::to_string(version) +
                                             " is newer than this server knows (" + std::to_string(latest) + ")");
                }
                try {
                    storage->Exec(Migrations()[std::size_t(version)].sqlite);
                    storage->Exec(("PRAGMA user_version = " + std::to_string(version + 1)).c_str());
                    storage->Exec("COMMIT");
                } catch (...) {
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                    throw;
                }
                return false;
            });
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
        storage->StartWriter();
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return nullptr;
    }
    return storage;
}

}  // namespace server
