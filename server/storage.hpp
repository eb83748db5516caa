// What the backend keeps, behind one interface so that another store (for
// example PostgreSQL, when players outgrow one machine) can replace SQLite
// without touching the request handling.
//
// Every request runs inside exactly one transaction: Storage::Run hands the
// work a StorageSession; the work's changes are committed when it returns and
// rolled back when it throws, and Run returns (or rethrows) only once that is
// done. The work may run on a thread of the store's own (SQLite commits
// several requests' transactions together), so it must not call Run itself
// and should leave slow work (parsing, logging) to before or after Run.
// Sessions are never shared between threads.
//
// The work may run more than once: a store shared by several processes
// (PostgreSQL) retries a transaction the database refused for a conflict
// with another one (the same report or device arriving through two
// processes at once). Each run must start from scratch and set every output
// it has. A player found by a session stays locked to that transaction until
// it ends, so read, change and write of one player never interleave with
// another request's, in this process or any other.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/cash_card_kind.hpp"
#include "common/transaction_status.hpp"
#include "server/micros.hpp"

namespace server {

struct PlayerRecord {
    std::int64_t id = 0;
    std::string udid;
    std::string tokenHash;   // SHA-256 of the authorization token; never the token
    std::string tokenSalt;   // the token is HMAC(server secret, salt), see TokenBook
    Micros chips;
    Micros money;            // spendable dollars (frozen amounts already taken out)
    std::string isOrganic = "1";
    std::string mediaSource;
    std::int64_t lastGuid = 0;  // highest report id handled, the login's "guid"

    // Ball energy, on the backend's clock.
    std::int64_t diceLifestamp = 0;
    int diceExtra = 0;

    // Daily counters; `day` is the day they belong to.
    std::int64_t day = 0;
    int adRefillsLeft = 0;
    int luckyCount = 0;
    int luckyStatus = 0;         // a common::LuckyFreeState
    int freeTurntableUsed = 0;

    int fixedRewardsPaid = 0;    // position in the fixed turntable queue
    int spinShotsUnspent = 0;    // credited shots of 7+ bubbles no turntable spin has used up
    std::string fruitsJson = "{}";
    // The game's rules as mirrored from this player's reports (RuleState in
    // report_rules.hpp); empty for a player from before the mirror.
    std::string rulesJson;
    bool held = false;           // the operator holds every new withdrawal for review

    std::string idfa, appsflyerId;
    std::string bundleId, deviceInfo, language, timezone;
    std::int64_t createdAt = 0;
};

// Still holding its frozen amount: neither paid nor refused.
inline bool WithdrawalOpen(int status) {
    return status == common::kTransactionWaiting || status == common::kTransactionPending ||
           status == common::kTransactionAuditing;
}

struct WithdrawalRecord {
    std::int64_t id = 0;
    std::int64_t playerId = 0;
    int cashId = 0;
    int freezeType = 0;       // the offer's common::CashCardKind: money or coins
    Micros freezeAmount;
    std::string address;
    int status = common::kTransactionWaiting;  // a common::TransactionStatus
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
    std::string currency;
    std::string name;
    Micros outAmount;         // dollars
};

struct ReportRecord {
    std::int64_t playerId = 0;
    std::int64_t guid = 0;
    int origin = 0;
    bool credited = false;
    std::string reason;       // why it was not credited; empty when it was
    std::int64_t handledAt = 0;
};

// One change the operator made, kept with who made it and when.
struct AuditRecord {
    std::int64_t id = 0;
    std::int64_t at = 0;
    std::string operatorName;
    std::string action;       // "pay", "refuse", "hold", "release"
    std::string target;       // "withdrawal 12", "player 3"
    std::string detail;
};

class StorageSession {
public:
    virtual ~StorageSession() = default;

    virtual std::optional<PlayerRecord> FindPlayerById(std::int64_t id) = 0;
    virtual std::optional<PlayerRecord> FindPlayerByUdid(const std::string& udid) = 0;
    virtual std::optional<PlayerRecord> FindPlayerByTokenHash(const std::string& tokenHash) = 0;
    // Returns the new player's id.
    virtual std::int64_t InsertPlayer(const PlayerRecord& player) = 0;
    virtual void UpdatePlayer(const PlayerRecord& player) = 0;

    virtual bool IsReportHandled(std::int64_t playerId, std::int64_t guid) = 0;

    // The player holding the token, locked as by FindPlayerByTokenHash, and
    // in `handled` those of `guids` it already has reports for: all a request
    // carrying reports reads before it credits them. A store whose database is
    // a round trip away fetches both at once.
    virtual std::optional<PlayerRecord> FindPlayerWithReports(const std::string& tokenHash,
                                                              const std::vector<std::int64_t>& guids,
                                                              std::vector<std::int64_t>& handled) {
        handled.clear();
        std::optional<PlayerRecord> player = FindPlayerByTokenHash(tokenHash);
        if (player)
            for (std::int64_t guid : guids)
                if (IsReportHandled(player->id, guid)) handled.push_back(guid);
        return player;
    }
    virtual void InsertReport(const ReportRecord& report) = 0;

    virtual std::int64_t InsertWithdrawal(const WithdrawalRecord& withdrawal) = 0;
    // Newest first.
    virtual std::vector<WithdrawalRecord> ListWithdrawals(std::int64_t playerId) = 0;

    // The operator's side. Withdrawals of every player, `status` 0 for any,
    // newest first, at most `limit`.
    virtual std::vector<WithdrawalRecord> ListAllWithdrawals(int status, int limit) = 0;
    // Locked to the transaction, as a player found is.
    virtual std::optional<WithdrawalRecord> FindWithdrawal(std::int64_t id) = 0;
    virtual void UpdateWithdrawalStatus(std::int64_t id, int status, std::int64_t at) = 0;
    // Newest first, at most `limit`.
    virtual std::vector<ReportRecord> RecentReports(std::int64_t playerId, int limit) = 0;
    virtual void InsertAudit(const AuditRecord& audit) = 0;
    // Newest first, at most `limit`.
    virtual std::vector<AuditRecord> ListAudit(int limit) = 0;

    // Reports the backends only keep (watched adverts, closed turntables) of
    // a player, of which only the `keep` newest of its kind are kept.
    virtual void InsertEvent(std::int64_t playerId, const std::string& kind,
                             const std::string& payloadJson, std::int64_t at, int keep) = 0;
    // An event of a device that is no known player (the general backend's
    // reports), of which only the `keep` newest of its kind are kept.
    virtual void InsertDeviceEvent(const std::string& kind, const std::string& device,
                                   const std::string& payloadJson, std::int64_t at, int keep) = 0;

    // Records `key` as used at `at`; false when it already was (one-time
    // tokens). Keys older than two days are forgotten.
    virtual bool ClaimOnce(const std::string& key, std::int64_t at) = 0;
};

class Storage {
public:
    virtual ~Storage() = default;
    virtual void Run(const std::function<void(StorageSession&)>& work) = 0;
    // Run for a request of one player, `key` naming it (its token hash, say;
    // empty for none). A store whose database makes a player's transactions
    // wait for each other on a row lock lines them up itself first.
    virtual void RunFor(const std::string& key, const std::function<void(StorageSession&)>& work) {
        (void)key;
        Run(work);
    }
    // Whether the database answers now; for the health path, so cheap to
    // call often (a store may answer from a check made a moment ago).
    virtual bool Reachable() { return true; }
};

// Opens (creating and migrating as needed) a SQLite file in WAL mode;
// ":memory:" gives a private in-memory store. Null with `error` on failure.
std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path, std::string& error);

// True for a PostgreSQL connection URI ("postgresql://" or "postgres://").
bool IsPostgresUri(const std::string& db);

// Connects to PostgreSQL (migrating under an advisory lock, so processes
// starting together take turns) with a pool of up to `poolSize` connections,
// opened as needed; a connection found broken is replaced by a new one. The
// password comes from PGPASSWORD or ~/.pgpass: a URI that holds one is
// refused, so that it never shows in a process list or a log. Null with
// `error` on failure.
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& uri, int poolSize, std::string& error);

}  // namespace server
