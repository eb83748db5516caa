// PostgreSQL behind the Storage interface, for several backend processes on
// one database. What must hold across processes is the database's job:
//  - a player row found in a transaction is locked (SELECT ... FOR UPDATE)
//    until it ends, so balances, ball energy and the daily counters of one
//    player change one request at a time, whichever process serves it;
//  - a report is kept once per player and guid by the reports primary key;
//    the same report racing through two processes makes one transaction fail
//    on that key, and its retry finds the report handled;
//  - a withdrawal reads and lowers the balance under the same row lock.
//
// Each request costs few round trips: statements that return nothing (the
// player update, the report and event inserts, BEGIN itself) are held back
// and sent in one libpq pipeline with the next read or with COMMIT, and every
// statement is prepared once per connection, in the pipeline that first uses
// it. A held-back write always goes out before any later read, so a session
// still reads its own writes. A request with reports thus takes two round
// trips: one finds (and locks) the player and which of the reports it already
// has, the other writes everything and commits.
//
// Connections live in a pool of the configured size, opened when first
// needed. One that fails (the server restarted, the network dropped) is
// closed and the request fails with an error; the next request opens a new
// one. Nothing is retried once COMMIT may have reached the server.
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "common/log.hpp"
#include "server/migrations.hpp"
#include "server/storage.hpp"

namespace server {
namespace {

// Held by the process that migrates; any number for pg_advisory_lock, fixed
// for every version of this server.
constexpr std::int64_t kMigrationLock = 0x76657865'6c6d6967;
constexpr int kMaxAttempts = 10;
constexpr auto kAcquireTimeout = std::chrono::seconds(10);
constexpr auto kHealthCacheFor = std::chrono::milliseconds(500);

const char* const kPlayerColumns =
    "id, udid, token_hash, token_salt, chips_micros, money_micros, is_organic, media_source, "
    "last_guid, dice_lifestamp, dice_extra, day, ad_refills_left, lucky_count, lucky_status, "
    "free_turntable_used, fixed_rewards_paid, fruits, idfa, appsflyer_id, bundle_id, "
    "device_info, language, timezone, created_at, spin_shots_unspent, rules, held";

const char* const kWithdrawalColumns =
    "id, player_id, cash_id, freeze_type, freeze_amount_micros, address, status, "
    "created_at, updated_at, currency, name, out_amount_micros";

// A failure the database reported; `sqlstate` empty when the connection broke.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, std::string state, bool lost)
        : std::runtime_error("storage: " + message), sqlstate(std::move(state)), connectionLost(lost) {}
    std::string sqlstate;
    bool connectionLost;
};

// Conflicts with a concurrent transaction: a serialization failure, a
// deadlock, or a key another process inserted first.
bool Retryable(const std::string& state) {
    return state == "40001" || state == "40P01" || state == "23505";
}

std::string TrimmedError(const char* message) {
    std::string text = message ? message : "unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::int64_t IntAt(const PGresult* r, int row, int col) {
    const char* text = PQgetvalue(r, row, col);
    std::int64_t value = 0;
    std::from_chars(text, text + PQgetlength(r, row, col), value);
    return value;
}

std::string TextAt(const PGresult* r, int row, int col) {
    return std::string(PQgetvalue(r, row, col), std::size_t(PQgetlength(r, row, col)));
}

struct Command {
    const char* sql;
    std::vector<std::string> params;
};

// One server connection in pipeline mode, with the statements it has prepared.
class Connection {
public:
    explicit Connection(PGconn* conn) : conn_(conn) {}
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends every command in one round trip; returns their results in order.
    // Throws DatabaseError for the first command that failed (the ones after
    // it did not run).
    std::vector<Result> Pipeline(const std::vector<Command>& commands) {
        struct Expected {
            bool prepare;
            std::string name;
            const char* sql;
        };
        std::vector<Expected> expected;
        std::vector<const char*> values;
        for (const Command& c : commands) {
            auto it = prepared_.find(c.sql);
            std::string name;
            if (it == prepared_.end()) {
                name = "s" + std::to_string(nextName_++);
                if (!PQsendPrepare(conn_, name.c_str(), c.sql, int(c.params.size()), nullptr)) Broken();
                expected.push_back({true, name, c.sql});
            } else {
                name = it->second;
            }
            values.clear();
            for (const std::string& p : c.params) values.push_back(p.c_str());
            if (!PQsendQueryPrepared(conn_, name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0))
                Broken();
            expected.push_back({false, name, c.sql});
        }
        if (!PQpipelineSync(conn_)) Broken();

        std::vector<Result> results;
        results.reserve(commands.size());
        std::string failure, failedState;
        for (const Expected& e : expected) {
            Result r(PQgetResult(conn_));
            if (!r) Broken();
            ExecStatusType status = PQresultStatus(r.get());
            if (status == PGRES_FATAL_ERROR) {
                if (PQstatus(conn_) == CONNECTION_BAD) Broken();
                if (failure.empty()) {
                    failure = TrimmedError(PQresultErrorMessage(r.get()));
                    const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
                    failedState = state ? state : "";
                }
            } else if (status != PGRES_PIPELINE_ABORTED && e.prepare) {
                prepared_.emplace(e.sql, e.name);
            }
            if (!e.prepare) results.push_back(std::move(r));
            // Each command's results end with a null.
            while (Result extra{PQgetResult(conn_)}) {
                if (PQstatus(conn_) == CONNECTION_BAD) Broken();
            }
        }
        Result sync(PQgetResult(conn_));
        if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) Broken();
        if (!failure.empty()) throw DatabaseError(failure, failedState, false);
        return results;
    }

    bool Bad() const { return PQstatus(conn_) == CONNECTION_BAD; }

private:
    [[noreturn]] void Broken() {
        throw DatabaseError("the database connection was lost: " + TrimmedError(PQerrorMessage(conn_)), "", true);
    }

    PGconn* conn_;
    std::unordered_map<std::string, std::string> prepared_;  // SQL text -> statement name
    int nextName_ = 0;
};

std::string Num(std::int64_t v) { return std::to_string(v); }

// The player stays locked to the transaction that found it.
std::string PlayerQuery(const char* where) {
    return std::string("SELECT ") + kPlayerColumns + " FROM players WHERE " + where + " FOR UPDATE";
}

// One transaction on one connection.
class Session final : public StorageSession {
public:
    explicit Session(Connection& connection) : connection_(connection) { held_.push_back({"BEGIN", {}}); }

    void Commit() {
        held_.push_back({"COMMIT", {}});
        Flush();
    }

    // After a failure: leaves the connection outside any transaction.
    void Rollback() {
        if (!begun_) return;
        held_.clear();
        held_.push_back({"ROLLBACK", {}});
        Flush();
    }

    std::optional<PlayerRecord> FindPlayerById(std::int64_t id) override {
        static const std::string sql = PlayerQuery("id = $1");
        return FindPlayer(sql.c_str(), Num(id));
    }
    std::optional<PlayerRecord> FindPlayerByUdid(const std::string& udid) override {
        static const std::string sql = PlayerQuery("udid = $1");
        return FindPlayer(sql.c_str(), udid);
    }
    std::optional<PlayerRecord> FindPlayerByTokenHash(const std::string& tokenHash) override {
        if (tokenHash.empty()) return std::nullopt;
        static const std::string sql = PlayerQuery("token_hash = $1 AND token_hash <> ''");
        return FindPlayer(sql.c_str(), tokenHash);
    }

    std::int64_t InsertPlayer(const PlayerRecord& p) override {
        Result r = Read("INSERT INTO players (udid, token_hash, token_salt, chips_micros, money_micros, "
                        "is_organic, media_source, last_guid, dice_lifestamp, dice_extra, day, "
                        "ad_refills_left, lucky_count, lucky_status, free_turntable_used, fixed_rewards_paid, "
                        "fruits, idfa, appsflyer_id, bundle_id, device_info, language, timezone, created_at, "
                        "spin_shots_unspent, rules, held) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, "
                        "$12, $13, $14, $15, $16, $17, $18, $19, $20, $21, $22, $23, $24, $25, $26, $27) "
                        "RETURNING id",
                        PlayerParams(p));
        return IntAt(r.get(), 0, 0);
    }

    void UpdatePlayer(const PlayerRecord& p) override {
        std::vector<std::string> params = PlayerParams(p);
        params.push_back(Num(p.id));
        Hold("UPDATE players SET udid = $1, token_hash = $2, token_salt = $3, chips_micros = $4, "
             "money_micros = $5, is_organic = $6, media_source = $7, last_guid = $8, "
             "dice_lifestamp = $9, dice_extra = $10, day = $11, ad_refills_left = $12, "
             "lucky_count = $13, lucky_status = $14, free_turntable_used = $15, "
             "fixed_rewards_paid = $16, fruits = $17, idfa = $18, appsflyer_id = $19, "
             "bundle_id = $20, device_info = $21, language = $22, timezone = $23, "
             "created_at = $24, spin_shots_unspent = $25, rules = $26, held = $27 WHERE id = $28",
             std::move(params));
    }

    // Two statements in one round trip. The second starts once the first holds
    // the player's lock, so it sees every report of the transaction that held
    // the lock before (each statement reads what was committed when it began).
    std::optional<PlayerRecord> FindPlayerWithReports(const std::string& tokenHash,
                                                      const std::vector<std::int64_t>& guids,
                                                      std::vector<std::int64_t>& handled) override {
        handled.clear();
        if (guids.empty() || tokenHash.empty()) return FindPlayerByTokenHash(tokenHash);
        static const std::string sql = PlayerQuery("token_hash = $1 AND token_hash <> ''");
        std::string list = "{";
        for (std::int64_t guid : guids) list += (list.size() > 1 ? "," : "") + Num(guid);
        list += "}";
        Hold(sql.c_str(), {tokenHash});
        Hold("SELECT r.guid FROM reports r JOIN players p ON p.id = r.player_id "
             "WHERE p.token_hash = $1 AND p.token_hash <> '' AND r.guid = ANY($2::bigint[])",
             {tokenHash, std::move(list)});
        std::vector<Result> results = Flush();
        const PGresult* guidRows = results.back().get();
        for (int row = 0; row < PQntuples(guidRows); ++row) handled.push_back(IntAt(guidRows, row, 0));
        return ReadPlayer(results[results.size() - 2].get());
    }

    bool IsReportHandled(std::int64_t playerId, std::int64_t guid) override {
        Result r = Read("SELECT 1 FROM reports WHERE player_id = $1 AND guid = $2", {Num(playerId), Num(guid)});
        return PQntuples(r.get()) > 0;
    }

    void InsertReport(const ReportRecord& r) override {
        Hold("INSERT INTO reports (player_id, guid, origin, credited, reason, body, handled_at) "
             "VALUES ($1, $2, $3, $4, $5, '', $6)",
             {Num(r.playerId), Num(r.guid), Num(r.origin), Num(r.credited ? 1 : 0), r.reason, Num(r.handledAt)});
    }

    std::int64_t InsertWithdrawal(const WithdrawalRecord& w) override {
        Result r = Read("INSERT INTO withdrawals (player_id, cash_id, freeze_type, freeze_amount_micros, "
                        "address, status, created_at, updated_at, currency, name, out_amount_micros) "
                        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) RETURNING id",
                        {Num(w.playerId), Num(w.cashId), Num(w.freezeType), Num(w.freezeAmount.units), w.address,
                         Num(w.status), Num(w.createdAt), Num(w.updatedAt), w.currency, w.name,
                         Num(w.outAmount.units)});
        return IntAt(r.get(), 0, 0);
    }

    std::vector<WithdrawalRecord> ListWithdrawals(std::int64_t playerId) override {
        static const std::string sql =
            std::string("SELECT ") + kWithdrawalColumns + " FROM withdrawals WHERE player_id = $1 ORDER BY id DESC";
        return ReadWithdrawals(Read(sql.c_str(), {Num(playerId)}).get());
    }

    std::vector<WithdrawalRecord> ListAllWithdrawals(int status, int limit) override {
        static const std::string sql = std::string("SELECT ") + kWithdrawalColumns +
                                       " FROM withdrawals WHERE $1 = 0 OR status = $1 ORDER BY id DESC LIMIT $2";
        return ReadWithdrawals(Read(sql.c_str(), {Num(status), Num(limit)}).get());
    }

    std::optional<WithdrawalRecord> FindWithdrawal(std::int64_t id) override {
        static const std::string sql =
            std::string("SELECT ") + kWithdrawalColumns + " FROM withdrawals WHERE id = $1 FOR UPDATE";
        std::vector<WithdrawalRecord> found = ReadWithdrawals(Read(sql.c_str(), {Num(id)}).get());
        if (found.empty()) return std::nullopt;
        return found.front();
    }

    void UpdateWithdrawalStatus(std::int64_t id, int status, std::int64_t at) override {
        Hold("UPDATE withdrawals SET status = $1, updated_at = $2 WHERE id = $3", {Num(status), Num(at), Num(id)});
    }

    std::vector<ReportRecord> RecentReports(std::int64_t playerId, int limit) override {
        Result r = Read("SELECT player_id, guid, origin, credited, reason, handled_at FROM reports "
                        "WHERE player_id = $1 ORDER BY guid DESC LIMIT $2",
                        {Num(playerId), Num(limit)});
        std::vector<ReportRecord> list;
        for (int row = 0; row < PQntuples(r.get()); ++row) {
            ReportRecord report;
            report.playerId = IntAt(r.get(), row, 0);
            report.guid = IntAt(r.get(), row, 1);
            report.origin = int(IntAt(r.get(), row, 2));
            report.credited = IntAt(r.get(), row, 3) != 0;
            report.reason = TextAt(r.get(), row, 4);
            report.handledAt = IntAt(r.get(), row, 5);
            list.push_back(std::move(report));
        }
        return list;
    }

    void InsertAudit(const AuditRecord& a) override {
        Hold("INSERT INTO audit (at, operator, action, target, detail) VALUES ($1, $2, $3, $4, $5)",
             {Num(a.at), a.operatorName, a.action, a.target, a.detail});
    }

    std::vector<AuditRecord> ListAudit(int limit) override {
        Result r = Read("SELECT id, at, operator, action, target, detail FROM audit ORDER BY id DESC LIMIT $1",
                        {Num(limit)});
        std::vector<AuditRecord> list;
        for (int row = 0; row < PQntuples(r.get()); ++row)
            list.push_back({IntAt(r.get(), row, 0), IntAt(r.get(), row, 1), TextAt(r.get(), row, 2),
                            TextAt(r.get(), row, 3), TextAt(r.get(), row, 4), TextAt(r.get(), row, 5)});
        return list;
    }

    void InsertEvent(std::int64_t playerId, const std::string& kind, const std::string& payload,
                     std::int64_t at, int keep) override {
        Hold("INSERT INTO events (player_id, kind, payload, at) VALUES ($1, $2, $3, $4)",
             {Num(playerId), kind, payload, Num(at)});
        Hold("DELETE FROM events WHERE player_id = $1 AND kind = $2 AND id <= (SELECT id FROM events "
             "WHERE player_id = $1 AND kind = $2 ORDER BY id DESC LIMIT 1 OFFSET $3)",
             {Num(playerId), kind, Num(keep)});
    }

    void InsertDeviceEvent(const std::string& kind, const std::string& device, const std::string& payload,
                           std::int64_t at, int keep) override {
        Hold("INSERT INTO events (player_id, kind, payload, at, device) VALUES (0, $1, $2, $3, $4)",
             {kind, payload, Num(at), device});
        Hold("DELETE FROM events WHERE device = $1 AND kind = $2 AND id <= (SELECT id FROM events "
             "WHERE device = $1 AND kind = $2 ORDER BY id DESC LIMIT 1 OFFSET $3)",
             {device, kind, Num(keep)});
    }

    bool ClaimOnce(const std::string& key, std::int64_t at) override {
        Hold("DELETE FROM used_once WHERE at < $1", {Num(at - 2 * 86400)});
        Result r = Read("INSERT INTO used_once (key, at) VALUES ($1, $2) ON CONFLICT (key) DO NOTHING RETURNING 1",
                        {key, Num(at)});
        return PQntuples(r.get()) > 0;
    }

private:
    void Hold(const char* sql, std::vector<std::string> params) { held_.push_back({sql, std::move(params)}); }

    Result Read(const char* sql, std::vector<std::string> params) {
        held_.push_back({sql, std::move(params)});
        return std::move(Flush().back());
    }

    std::vector<Result> Flush() {
        std::vector<Command> batch;
        batch.swap(held_);
        begun_ = true;
        return connection_.Pipeline(batch);
    }

    std::optional<PlayerRecord> FindPlayer(const char* sql, std::string value) {
        Result r = Read(sql, {std::move(value)});
        return ReadPlayer(r.get());
    }

    static std::optional<PlayerRecord> ReadPlayer(const PGresult* s) {
        if (PQntuples(s) == 0) return std::nullopt;
        PlayerRecord p;
        int c = 0;
        p.id = IntAt(s, 0, c++);
        p.udid = TextAt(s, 0, c++);
        p.tokenHash = TextAt(s, 0, c++);
        p.tokenSalt = TextAt(s, 0, c++);
        p.chips = Micros::Units(IntAt(s, 0, c++));
        p.money = Micros::Units(IntAt(s, 0, c++));
        p.isOrganic = TextAt(s, 0, c++);
        p.mediaSource = TextAt(s, 0, c++);
        p.lastGuid = IntAt(s, 0, c++);
        p.diceLifestamp = IntAt(s, 0, c++);
        p.diceExtra = int(IntAt(s, 0, c++));
        p.day = IntAt(s, 0, c++);
        p.adRefillsLeft = int(IntAt(s, 0, c++));
        p.luckyCount = int(IntAt(s, 0, c++));
        p.luckyStatus = int(IntAt(s, 0, c++));
        p.freeTurntableUsed = int(IntAt(s, 0, c++));
        p.fixedRewardsPaid = int(IntAt(s, 0, c++));
        p.fruitsJson = TextAt(s, 0, c++);
        p.idfa = TextAt(s, 0, c++);
        p.appsflyerId = TextAt(s, 0, c++);
        p.bundleId = TextAt(s, 0, c++);
        p.deviceInfo = TextAt(s, 0, c++);
        p.language = TextAt(s, 0, c++);
        p.timezone = TextAt(s, 0, c++);
        p.createdAt = IntAt(s, 0, c++);
        p.spinShotsUnspent = int(IntAt(s, 0, c++));
        p.rulesJson = TextAt(s, 0, c++);
        p.held = IntAt(s, 0, c++) != 0;
        return p;
    }

    static std::vector<WithdrawalRecord> ReadWithdrawals(const PGresult* s) {
        std::vector<WithdrawalRecord> list;
        for (int row = 0; row < PQntuples(s); ++row) {
            WithdrawalRecord w;
            w.id = IntAt(s, row, 0);
            w.playerId = IntAt(s, row, 1);
            w.cashId = int(IntAt(s, row, 2));
            w.freezeType = int(IntAt(s, row, 3));
            w.freezeAmount = Micros::Units(IntAt(s, row, 4));
            w.address = TextAt(s, row, 5);
            w.status = int(IntAt(s, row, 6));
            w.createdAt = IntAt(s, row, 7);
            w.updatedAt = IntAt(s, row, 8);
            w.currency = TextAt(s, row, 9);
            w.name = TextAt(s, row, 10);
            w.outAmount = Micros::Units(IntAt(s, row, 11));
            list.push_back(std::move(w));
        }
        return list;
    }

    static std::vector<std::string> PlayerParams(const PlayerRecord& p) {
        return {p.udid,
                p.tokenHash,
                p.tokenSalt,
                Num(p.chips.units),
                Num(p.money.units),
                p.isOrganic,
                p.mediaSource,
                Num(p.lastGuid),
                Num(p.diceLifestamp),
                Num(p.diceExtra),
                Num(p.day),
                Num(p.adRefillsLeft),
                Num(p.luckyCount),
                Num(p.luckyStatus),
                Num(p.freeTurntableUsed),
                Num(p.fixedRewardsPaid),
                p.fruitsJson,
                p.idfa,
                p.appsflyerId,
                p.bundleId,
                p.deviceInfo,
                p.language,
                p.timezone,
                Num(p.createdAt),
                Num(p.spinShotsUnspent),
                p.rulesJson,
                Num(p.held ? 1 : 0)};
    }

    Connection& connection_;
    std::vector<Command> held_;
    bool begun_ = false;  // BEGIN has gone to the server
};

void IgnoreNotice(void*, const char*) {}

// Keywords given before the URI's own, so that the URI can still set them.
PGconn* Connect(const std::string& uri) {
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"5", "vexel-server", uri.c_str(), nullptr};
    PGconn* conn = PQconnectdbParams(keywords, values, 1);
    // Notices ("already exists, skipping") are not for the operator's log.
    if (conn) PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    return conn;
}

std::string ConnectError(PGconn* conn) {
    return "cannot connect to the database: " + TrimmedError(conn ? PQerrorMessage(conn) : "out of memory");
}

// Requests of one player take turns in this process, first come first served,
// before they reach the database. Left to the database, every waiter on a
// player's row wakes at each commit and all but one go back to waiting: many
// requests of one player at once cost it work that grows with their square,
// and they are not served in order.
class PlayerTurns {
public:
    class Turn {
    public:
        Turn(PlayerTurns& turns, const std::string& key) : turns_(turns), key_(key) {
            if (!key_.empty()) turns_.Take(key_);
        }
        ~Turn() {
            if (!key_.empty()) turns_.Give(key_);
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        PlayerTurns& turns_;
        const std::string& key_;
    };

private:
    struct Line {
        std::deque<std::binary_semaphore*> waiting;  // the one whose turn it is is not in here
    };

    void Take(const std::string& key) {
        std::binary_semaphore mine{0};
        {
            std::lock_guard lock(mutex_);
            auto [it, first] = lines_.try_emplace(key);
            if (first) return;
            it->second.waiting.push_back(&mine);
        }
        mine.acquire();
    }

    // Hands the turn to the next in line, if any.
    void Give(const std::string& key) {
        std::lock_guard lock(mutex_);
        auto it = lines_.find(key);
        if (it == lines_.end()) return;
        if (it->second.waiting.empty()) {
            lines_.erase(it);
            return;
        }
        std::binary_semaphore* next = it->second.waiting.front();
        it->second.waiting.pop_front();
        next->release();
    }

    std::mutex mutex_;
    std::unordered_map<std::string, Line> lines_;
};

class PostgresStorage final : public Storage {
public:
    PostgresStorage(std::string uri, int poolSize) : uri_(std::move(uri)), poolSize_(std::max(1, poolSize)) {}

    ~PostgresStorage() override = default;

    void Run(const std::function<void(StorageSession&)>& work) override {
        // The pool could be empty, with this very thread holding the last connection.
        if (inRun_) throw std::logic_error("storage: a transaction cannot start another one");
        inRun_ = true;
        struct Leave {
            ~Leave() { inRun_ = false; }
        } leave;

        std::unique_ptr<Connection> connection = Acquire();
        for (int attempt = 1;; ++attempt) {
            Session session(*connection);
            try {
                work(session);
                session.Commit();
                Release(std::move(connection));
                healthy_ = true;
                return;
            } catch (const DatabaseError& e) {
                if (e.connectionLost) {
                    healthy_ = false;
                    Discard(std::move(connection));
                    common::LogWarning(std::string("vexel-server: ") + e.what());
                    throw;
                }
                if (!RollBack(session, connection)) throw;
                if (!Retryable(e.sqlstate) || attempt == kMaxAttempts) {
                    Release(std::move(connection));
                    throw;
                }
            } catch (...) {
                if (RollBack(session, connection)) Release(std::move(connection));
                throw;
            }
            // Let the transaction that won the conflict finish first.
            std::this_thread::sleep_for(std::chrono::microseconds(200 * attempt));
        }
    }

    void RunFor(const std::string& key, const std::function<void(StorageSession&)>& work) override {
        // Waiting for a turn inside a transaction could wait for this very thread.
        if (inRun_) throw std::logic_error("storage: a transaction cannot start another one");
        PlayerTurns::Turn turn(turns_, key);
        Run(work);
    }

    bool Reachable() override {
        auto now = std::chrono::steady_clock::now();
        std::unique_lock lock(healthMutex_, std::try_to_lock);
        // Someone else is asking the database right now: their last answer will do.
        if (!lock.owns_lock() || now - healthCheckedAt_ < kHealthCacheFor) return healthy_.load();
        {
            // Every connection busy: the requests on them tell how the database is.
            std::lock_guard pool(poolMutex_);
            if (idle_.empty() && open_ >= poolSize_) return healthy_.load();
        }
        bool ok = false;
        try {
            Run([](StorageSession& session) { session.IsReportHandled(0, 0); });
            ok = true;
        } catch (const std::exception&) {
            ok = false;
        }
        healthy_ = ok;
        healthCheckedAt_ = std::chrono::steady_clock::now();
        return ok;
    }

    // Applies the migrations this database lacks, holding the migration lock
    // so that processes starting together do not race each other.
    bool Migrate(std::string& error) {
        PGconn* conn = Connect(uri_);
        if (PQstatus(conn) != CONNECTION_OK) {
            error = ConnectError(conn);
            PQfinish(conn);
            return false;
        }
        auto exec = [&](const std::string& sql) {
            Result r(PQexec(conn, sql.c_str()));
            ExecStatusType status = PQresultStatus(r.get());
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
                throw std::runtime_error(TrimmedError(PQerrorMessage(conn)));
            return r;
        };
        bool ok = true;
        try {
            exec("SELECT pg_advisory_lock(" + std::to_string(kMigrationLock) + ")");
            exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            Result r = exec("SELECT version FROM schema_version");
            int version = 0;
            if (PQntuples(r.get()) == 0) exec("INSERT INTO schema_version VALUES (0)");
            else version = int(IntAt(r.get(), 0, 0));
            const int latest = int(Migrations().size());
            if (version > latest) {
                error = "the database's schema version " + std::to_string(version) +
                        " is newer than this server knows (" + std::to_string(latest) + ")";
                ok = false;
            }
            for (int v = version; ok && v < latest; ++v) {
                exec("BEGIN");
                try {
                    exec(Migrations()[std::size_t(v)].postgres);
                    exec("UPDATE schema_version SET version = " + std::to_string(v + 1));
                    exec("COMMIT");
                } catch (...) {
                    PQclear(PQexec(conn, "ROLLBACK"));
                    throw;
                }
                common::LogInfo("vexel-server: database schema now at version " + std::to_string(v + 1));
            }
        } catch (const std::exception& e) {
            error = std::string("migrating the database: ") + e.what();
            ok = false;
        }
        PQfinish(conn);  // also lets go of the lock
        return ok;
    }

private:
    std::unique_ptr<Connection> Acquire() {
        {
            std::unique_lock lock(poolMutex_);
            if (!poolWake_.wait_for(lock, kAcquireTimeout, [this] { return !idle_.empty() || open_ < poolSize_; }))
                throw std::runtime_error("storage: no database connection came free");
            if (!idle_.empty()) {
                std::unique_ptr<Connection> c = std::move(idle_.back());
                idle_.pop_back();
                return c;
            }
            ++open_;
        }
        PGconn* conn = Connect(uri_);
        if (PQstatus(conn) != CONNECTION_OK || !PQenterPipelineMode(conn)) {
            std::string message = ConnectError(conn);
            PQfinish(conn);
            healthy_ = false;
            Discard(nullptr);
            throw std::runtime_error("storage: " + message);
        }
        return std::make_unique<Connection>(conn);
    }

    void Release(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard lock(poolMutex_);
            idle_.push_back(std::move(connection));
        }
        poolWake_.notify_one();
    }

    void Discard(std::unique_ptr<Connection> connection) {
        connection.reset();
        {
            std::lock_guard lock(poolMutex_);
            --open_;
        }
        poolWake_.notify_one();
    }

    // False (and the connection gone) when even the rollback failed.
    bool RollBack(Session& session, std::unique_ptr<Connection>& connection) {
        try {
            session.Rollback();
            return true;
        } catch (const DatabaseError&) {
            Discard(std::move(connection));
            return false;
        }
    }

    static thread_local bool inRun_;

    PlayerTurns turns_;

    std::string uri_;
    int poolSize_;
    std::mutex poolMutex_;
    std::condition_variable poolWake_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int open_ = 0;

    std::mutex healthMutex_;
    std::chrono::steady_clock::time_point healthCheckedAt_{};
    std::atomic<bool> healthy_{true};
};

thread_local bool PostgresStorage::inRun_ = false;

}  // namespace

bool IsPostgresUri(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Storage> OpenPostgresStorage(const std::string& uri, int poolSize, std::string& error) {
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &parseError);
    if (!options) {
        // libpq's message may quote the URI; it says nothing a user needs beyond this.
        PQfreemem(parseError);
        error = "the database URI is not a valid PostgreSQL connection URI";
        return nullptr;
    }
    bool hasPassword = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string(o->keyword) == "password" && o->val && *o->val) hasPassword = true;
    PQconninfoFree(options);
    if (hasPassword) {
        error = "the database URI must not hold a password: give it in PGPASSWORD or ~/.pgpass";
        return nullptr;
    }
    auto storage = std::make_unique<PostgresStorage>(uri, poolSize);
    if (!storage->Migrate(error)) return nullptr;
    return storage;
}

}  // namespace server
