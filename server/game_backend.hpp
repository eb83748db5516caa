// The game backend: the signed JSON requests the game sends, from the version
// check to reward reports. Every request must carry a valid signature made
// with the deployment's signing key; requests that act for a player must carry
// that player's authorization. Each request is one storage transaction.
//
// Paths: "/api/upgrade/check" (GET), "/api/user/guest", "/api/user/auto_login",
// "/api/ad/add_healthy_by_watch_ad", "/api/ad/watch_ad", "/api/config/get",
// "/api/support/idfa_appsflyer_id", "/api/support/set_user_organic",
// "/api/reward/handle", "/api/reward/login_handle", "/api/turntable/close",
// "/api/withdraw/history" (POST). The cash-out page at "/api/withdraw/verify" is CashoutPage.
#pragma once

#include <string>
#include <vector>

#include "common/json.hpp"
#include "server/address_allowance.hpp"
#include "server/backend_types.hpp"
#include "server/report_rules.hpp"
#include "server/server_config.hpp"
#include "server/storage.hpp"
#include "server/token_book.hpp"

namespace server {

class GameBackend {
public:
    GameBackend(const ServerConfig& config, Storage& storage, const TokenBook& tokens,
                std::string signingKey, Clock clock);

    BackendResponse Handle(const BackendRequest& request);
    static bool IsGamePath(const std::string& path);

private:
    struct Outcome {
        int code = 0;
        std::string message;
        common::Json data;
        common::Json tag = common::Json::object();
        std::int64_t playerId = 0;
        // Written to the log once the transaction is over, not while it holds the writer.
        std::vector<std::string> warnings;

        // Turns this outcome into a refusal with the code and the message the
        // game shows; the player and the tag it already holds stay.
        Outcome& Refuse(int refusalCode, std::string text) {
            code = refusalCode;
            message = std::move(text);
            return *this;
        }
    };

    // A report as read before the transaction: the writer runs every
    // request's transaction in turn, so parsing and checking the shape of the
    // reports happens on the request's own thread.
    struct PreparedReport {
        RewardReport report;
        bool valid = false;
        std::string reason;
    };
    struct PreparedReports {
        bool isList = false;
        bool tooMany = false;                  // above kMaxReportsPerRequest: nothing is read
        std::vector<PreparedReport> entries;   // confirmable, in the order the game made them
        std::vector<std::string> unconfirmed;  // why the others cannot even be confirmed
        std::vector<std::int64_t> Guids() const;
    };
    static PreparedReports PrepareReports(const std::string& rewardsArg);
    static void LogWarnings(std::int64_t playerId, const PreparedReports& reports,
                            const std::vector<std::string>& warnings);

    Outcome Dispatch(const BackendRequest& request, std::int64_t now);
    Outcome CheckVersion(const BackendRequest& request);
    Outcome GuestLogin(const BackendRequest& request, std::int64_t now);
    Outcome AutoLogin(const BackendRequest& request, std::int64_t now);
    Outcome ForPlayer(const BackendRequest& request, std::int64_t now);
    Outcome LoginReport(const BackendRequest& request, std::int64_t now);
    static Outcome TooManyReports();

    common::Json LoginData(const PlayerRecord& player, const std::string& token, std::int64_t now) const;
    common::Json ConfigData() const;
    common::Json HandleReports(StorageSession& session, PlayerRecord& player,
                               const PreparedReports& reports, std::vector<std::int64_t> handled,
                               std::int64_t now, std::vector<std::string>& warnings) const;
    static void UpdateDevice(PlayerRecord& player, const common::RequestArgs& args);

    const ServerConfig& config_;
    Storage& storage_;
    const TokenBook& tokens_;
    std::string signingKey_;
    Clock clock_;
    AddressAllowance newPlayers_;  // guest logins that create a player, per address and minute
};

}  // namespace server
