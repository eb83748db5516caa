#include "server/game_backend.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "common/daily_free_spin_status.hpp"
#include "common/log.hpp"
#include "common/reply_envelope.hpp"
#include "server/ball_energy.hpp"
#include "server/form.hpp"
#include "server/report_rules.hpp"
#include "server/withdrawal_text.hpp"

namespace server {
namespace {

using common::Json;

// A new path needs an entry in IsGamePath, or Dispatch refuses it, and a branch in Dispatch or
// ForPlayer. A listed path without a branch would end in ForPlayer as a success with empty data.
constexpr const char* kCheckVersion = "/api/upgrade/check";
constexpr const char* kGuestLogin = "/api/user/guest";
constexpr const char* kAutoLogin = "/api/user/auto_login";
constexpr const char* kAddHealth = "/api/ad/add_healthy_by_watch_ad";
constexpr const char* kWatchAd = "/api/ad/watch_ad";
constexpr const char* kGetConfig = "/api/config/get";
constexpr const char* kSaveIdfa = "/api/support/idfa_appsflyer_id";
constexpr const char* kSetOrganic = "/api/support/set_user_organic";
constexpr const char* kRewardHandle = "/api/reward/handle";
constexpr const char* kLoginReport = "/api/reward/login_handle";
constexpr const char* kTurntableClose = "/api/turntable/close";
constexpr const char* kWithdrawHistory = "/api/withdraw/history";

// What a player's device tells about itself is kept cut to these lengths,
// which real values stay far below (an IANA zone name is at most 32 bytes,
// an advertising id 36, a package name at most 255 by the stores' rules).
// Cut rather than refused: a phone that reports something unexpected still
// logs in.
constexpr std::size_t kMaxDeviceInfo = 1024;
constexpr std::size_t kMaxDeviceText = 256;
constexpr std::size_t kMaxDeviceId = 64;  // language, time zone, advertising and attribution ids

// Watched adverts and closed turntables are kept for the operator, only with
// the keys the game sends and only the newest of each kind per player.
constexpr std::size_t kMaxEventValue = 256;
constexpr int kEventsPerPlayer = 200;

// A missing argument and an empty one look the same to the caller. The result refers into args or
// to a static string, so it must not outlive args.
const std::string& Arg(const common::RequestArgs& args, const char* key) {
    static const std::string empty;
    auto it = args.find(key);
    return it == args.end() ? empty : it->second;
}

// Refusal texts given in more than one place, the limits in them taken from
// the limits themselves.
constexpr const char* kRewardsNotAList = "rewards must be a JSON list of reports";

std::string StaleTimestampMessage() {
    return "the request timestamp is not within " + std::to_string(kTimestampWindowSeconds / 3600) +
           " hours of the server's clock";
}

// A request that carries a "timestamp" must be of the last hours: a captured
// request cannot be replayed days later. Requests sent without one keep their
// own guards (report guids, daily counters).
bool FreshTimestamp(const common::RequestArgs& args, std::int64_t now) {
    // Digits alone pass, so there is no sign to handle, and at most 12 of them, so stoll cannot go
    // out of range. The window counts both ways: a time too far ahead of the server is refused
    // like one too far behind.
    auto it = args.find("timestamp");
    if (it == args.end()) return true;
    const std::string& text = it->second;
    if (text.empty() || text.size() > 12 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::llabs(std::stoll(text) - now) <= kTimestampWindowSeconds;
}

// The player's withdrawals, newest first, with the field names the game's
// history panel reads.
Json WithdrawalHistory(std::vector<WithdrawalRecord> withdrawals) {
    // Sorted by id and not by created_at, which counts only whole seconds and could leave two rows
    // tied.
    std::sort(withdrawals.begin(), withdrawals.end(),
              [](const WithdrawalRecord& a, const WithdrawalRecord& b) { return a.id > b.id; });
    Json list = Json::array();
    for (const WithdrawalRecord& w : withdrawals) {
        Json row = Json::object();
        row["id"] = w.id;
        row["user_id"] = w.playerId;
        row["cash_id"] = w.cashId;
        row["freeze_type"] = w.freezeType;
        row["freeze_amount"] = w.freezeAmount.ToDouble();
        row["address"] = w.address;
        row["status"] = w.status;
        row["created_at"] = UtcText(w.createdAt);
        row["updated_at"] = UtcText(w.updatedAt);
        row["currency"] = w.currency;
        row["name"] = w.name;
        row["out_amount"] = w.outAmount.ToDouble();
        list.push_back(std::move(row));
    }
    return list;
}

}  // namespace

// Whole seconds since the Unix epoch, the unit in which request timestamps are compared.
std::int64_t SystemClock() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

GameBackend::GameBackend(const ServerConfig& config, Storage& storage, const TokenBook& tokens,
                         std::string signingKey, Clock clock)
    : config_(config), storage_(storage), tokens_(tokens), signingKey_(std::move(signingKey)),
      clock_(clock ? std::move(clock) : Clock(SystemClock)),
      newPlayers_(config.newPlayersPerAddressPerMinute, 60'000) {}

// The comparison is exact: a trailing slash or a query left on the path makes it unknown.
bool GameBackend::IsGamePath(const std::string& path) {
    for (const char* p : {kCheckVersion, kGuestLogin, kAutoLogin, kAddHealth, kWatchAd, kGetConfig,
                          kSaveIdfa, kSetOrganic, kRewardHandle, kLoginReport, kTurntableClose, kWithdrawHistory})
        if (path == p) return true;
    return false;
}

BackendResponse GameBackend::Handle(const BackendRequest& request) {
    std::int64_t now = clock_();
    Outcome outcome;
    try {
        outcome = Dispatch(request, now);
    } catch (const std::exception& e) {
        common::LogError(std::string("vexel-server: ") + request.path + " failed: " + e.what());
        outcome = Outcome{}.Refuse(kCodeInternal, "the server could not handle the request");
    }
    BackendResponse response;
    response.playerId = outcome.playerId;
    response.code = outcome.code;
    Json body = outcome.code == 0
                    ? common::MakeSuccessReply(std::move(outcome.data), std::move(outcome.tag), now)
                    : common::MakeRefusalReply(outcome.code, outcome.message, std::move(outcome.tag), now);
    if (outcome.code == kCodeUnknownPath) response.status = 404;
    // Replies are UTF-8 whatever a stored value holds: a byte sequence that
    // slipped into the store must not turn every later reply into an error.
    response.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return response;
}

GameBackend::Outcome GameBackend::Dispatch(const BackendRequest& request, std::int64_t now) {
    const std::string& path = request.path;
    bool get = request.method == "GET";
    if (!IsGamePath(path) || get != (path == kCheckVersion))
        return Outcome{}.Refuse(kCodeUnknownPath, "no such request: " + request.method + " " + path);
    if (!AllUtf8(request.args)) return Outcome{}.Refuse(kCodeBadArgument, "every argument must be UTF-8 text");
    if (path == kLoginReport) return LoginReport(request, now);

    auto signature = request.args.find(std::string(common::kSignatureArg));
    if (signature == request.args.end() ||
        !common::SignaturesEqual(signature->second,
                                 common::RequestSignature(request.authorization, request.args, signingKey_)))
        return Outcome{}.Refuse(kCodeBadSignature, "the request signature is not valid");
    if (!FreshTimestamp(request.args, now)) return Outcome{}.Refuse(kCodeStaleTimestamp, StaleTimestampMessage());
    if (path == kCheckVersion) return CheckVersion(request);
    if (path == kGuestLogin) return GuestLogin(request, now);
    if (path == kAutoLogin) return AutoLogin(request, now);
    return ForPlayer(request, now);
}

// Reads the config alone, so it works before any login and leaves the outcome without a player.
GameBackend::Outcome GameBackend::CheckVersion(const BackendRequest&) {
    Outcome out;
    out.data = Json::object();
    out.data["upgrade"] = config_.upgrade;
    out.data["version"] = config_.latestVersion;
    out.data["url"] = config_.upgradeUrl;
    return out;
}

void GameBackend::UpdateDevice(PlayerRecord& player, const common::RequestArgs& args) {
    auto keep = [&](const char* key, std::string& field, std::size_t limit) {
        auto it = args.find(key);
        if (it != args.end()) field = ClipUtf8(it->second, limit);
    };
    keep("bundle_id", player.bundleId, kMaxDeviceText);
    keep("device_info", player.deviceInfo, kMaxDeviceInfo);
    keep("language", player.language, kMaxDeviceId);
    keep("timezone", player.timezone, kMaxDeviceId);
}

GameBackend::Outcome GameBackend::GuestLogin(const BackendRequest& request, std::int64_t now) {
    Outcome out;
    const std::string& udid = Arg(request.args, "udid");
    if (udid.empty() || udid.size() > kMaxUdidLength)
        return out.Refuse(udid.empty() ? kCodeMissingArgument : kCodeBadArgument,
                          "the guest login needs a device id (udid) of at most " + std::to_string(kMaxUdidLength) +
                              " characters");
    // Counted once per request, though the work may run again after a conflict.
    std::optional<bool> admitted;
    storage_.Run([&](StorageSession& session) {
        out = Outcome{};
        std::optional<PlayerRecord> found = session.FindPlayerByUdid(udid);
        PlayerRecord player;
        if (found) {
            player = std::move(*found);
        } else {
            if (!admitted) admitted = newPlayers_.Admit(request.peer, now * 1000);
            if (!*admitted) {
                out.Refuse(kCodeTooManyRequests, "too many new players from this address; try again in a minute");
                return;
            }
            player.udid = udid;
            player.chips = Micros::FromDouble(config_.startChips);
            player.money = Micros::FromDouble(config_.startMoney);
            player.createdAt = now;
            player.rulesJson = RuleState{}.Dump();
            FillBalls(player, config_, now);
            player.id = session.InsertPlayer(player);
            common::LogInfo("vexel-server: new player " + std::to_string(player.id));
        }
        RollDailyCounters(player, config_, now);
        UpdateDevice(player, request.args);
        std::string token = tokens_.Issue(player);
        session.UpdatePlayer(player);
        out.playerId = player.id;
        out.data = LoginData(player, token, now);
        out.tag["opportunity_ad_healthy"] = player.adRefillsLeft;
    });
    return out;
}

GameBackend::Outcome GameBackend::AutoLogin(const BackendRequest& request, std::int64_t now) {
    Outcome out;
    std::string hash = request.authorization.empty() ? "" : TokenBook::HashOf(request.authorization);
    storage_.RunFor(hash, [&](StorageSession& session) {
        out = Outcome{};
        std::optional<PlayerRecord> player = session.FindPlayerByTokenHash(hash);
        if (!player) {
            out.Refuse(kCodeBadAuthorization, "the authorization is not valid; log in as a guest");
            return;
        }
        RollDailyCounters(*player, config_, now);
        UpdateDevice(*player, request.args);
        session.UpdatePlayer(*player);
        out.playerId = player->id;
        out.data = LoginData(*player, request.authorization, now);
        out.tag["opportunity_ad_healthy"] = player->adRefillsLeft;
    });
    return out;
}

GameBackend::Outcome GameBackend::ForPlayer(const BackendRequest& request, std::int64_t now) {
    Outcome out;
    const std::string& path = request.path;
    std::string hash = request.authorization.empty() ? "" : TokenBook::HashOf(request.authorization);
    PreparedReports reports;
    if (path == kRewardHandle) {
        reports = PrepareReports(Arg(request.args, "rewards"));
        if (reports.tooMany) return TooManyReports();
    }
    const std::vector<std::int64_t> guids = reports.Guids();
    storage_.RunFor(hash, [&](StorageSession& session) {
        out = Outcome{};
        std::vector<std::int64_t> handled;
        std::optional<PlayerRecord> found = path == kRewardHandle
                                                ? session.FindPlayerWithReports(hash, guids, handled)
                                                : session.FindPlayerByTokenHash(hash);
        if (!found) {
            out.Refuse(kCodeBadAuthorization, "unknown player: the authorization is not valid");
            return;
        }
        PlayerRecord& player = *found;
        out.playerId = player.id;
        RollDailyCounters(player, config_, now);
        out.data = Json::object();

        if (path == kAddHealth) {
            if (player.adRefillsLeft <= 0) {
                out.Refuse(kCodeNoAdRefill, "no advert refills are left today");
            } else {
                RefillBallsByAdvert(player, config_);
                --player.adRefillsLeft;
                out.data["physical_strength"] = PhysicalStrengthJson(player, config_, now);
            }
        } else if (path == kWatchAd || path == kTurntableClose) {
            // The advert report's keys; the turntable's close has no sender
            // in the game, so only that it came is kept.
            static const char* const kAdvertKeys[] = {"ad_source", "network_id", "type"};
            Json payload = Json::object();
            if (path == kWatchAd)
                for (const char* key : kAdvertKeys)
                    if (auto it = request.args.find(key); it != request.args.end())
                        payload[key] = ClipUtf8(it->second, kMaxEventValue);
            session.InsertEvent(player.id, path == kWatchAd ? "watch_ad" : "turntable_close",
                                payload.dump(), now, kEventsPerPlayer);
        } else if (path == kGetConfig) {
            out.data = ConfigData();
        } else if (path == kSaveIdfa) {
            player.idfa = ClipUtf8(Arg(request.args, "idfa"), kMaxDeviceId);
            player.appsflyerId = ClipUtf8(Arg(request.args, "appsflyer_id"), kMaxDeviceId);
        } else if (path == kSetOrganic) {
            const std::string& organic = Arg(request.args, "is_organic");
            if (organic.empty()) {
                out.Refuse(kCodeMissingArgument, "is_organic is missing");
            } else {
                player.isOrganic = organic == "0" ? "0" : "1";
                player.mediaSource = ClipUtf8(Arg(request.args, "media_source"), kMaxDeviceText);
                out.data["is_organic"] = player.isOrganic;
            }
        } else if (path == kWithdrawHistory) {
            out.data = WithdrawalHistory(session.ListWithdrawals(player.id));
        } else if (path == kRewardHandle) {
            if (!reports.isList) {
                out.Refuse(kCodeBadArgument, kRewardsNotAList);
            } else {
                out.data = HandleReports(session, player, reports, std::move(handled), now, out.warnings);
            }
        }
        if (out.code == 0) session.UpdatePlayer(player);
        out.tag["opportunity_ad_healthy"] = player.adRefillsLeft;
    });
    if (out.code == 0) LogWarnings(out.playerId, reports, out.warnings);
    return out;
}

GameBackend::Outcome GameBackend::LoginReport(const BackendRequest& request, std::int64_t now) {
    Outcome out;
    const std::string& udid = Arg(request.args, "udid");
    const std::string& timestamp = Arg(request.args, "timestamp");
    const std::string& signature = Arg(request.args, "signature");
    if (!common::SignaturesEqual(signature, common::LoginReportSignature(udid, timestamp, signingKey_)))
        return out.Refuse(kCodeBadSignature, "the login report signature is not valid");
    if (!FreshTimestamp(request.args, now)) return out.Refuse(kCodeStaleTimestamp, StaleTimestampMessage());
    PreparedReports reports = PrepareReports(Arg(request.args, "rewards"));
    if (!reports.isList) return out.Refuse(kCodeBadArgument, kRewardsNotAList);
    if (reports.tooMany) return TooManyReports();
    // The signature covers only the device id and the time, so it cannot tell
    // whose reports these are: only the player's own authorization can.
    // Without one nothing is credited and nothing confirmed: the game keeps
    // its reports on an error and sends them again once it has logged in.
    std::string hash = request.authorization.empty() ? "" : TokenBook::HashOf(request.authorization);
    const std::vector<std::int64_t> guids = reports.Guids();
    storage_.RunFor(hash, [&](StorageSession& session) {
        out = Outcome{};
        std::vector<std::int64_t> handled;
        std::optional<PlayerRecord> player = session.FindPlayerWithReports(hash, guids, handled);
        if (!player) return;
        out.playerId = player->id;
        RollDailyCounters(*player, config_, now);
        out.data = HandleReports(session, *player, reports, std::move(handled), now, out.warnings);
        session.UpdatePlayer(*player);
        out.tag["opportunity_ad_healthy"] = player->adRefillsLeft;
    });
    if (out.playerId == 0) {
        out = Outcome{}.Refuse(kCodeBadAuthorization, "the authorization is not valid: log in, then send the reports again");
        common::LogWarning("vexel-server: login report without a valid authorization: " +
                           std::to_string(reports.entries.size()) + " reports left to be sent again");
        return out;
    }
    LogWarnings(out.playerId, reports, out.warnings);
    return out;
}

GameBackend::Outcome GameBackend::TooManyReports() {
    return Outcome{}.Refuse(kCodeTooManyReports, "too many reports in one request: send at most " +
                                                     std::to_string(kMaxReportsPerRequest) + " and the rest with the next");
}

GameBackend::PreparedReports GameBackend::PrepareReports(const std::string& rewardsArg) {
    PreparedReports prepared;
    Json reports;
    if (!common::TryParseJson(rewardsArg, reports) || !reports.is_array()) return prepared;
    prepared.isList = true;
    if (reports.size() > kMaxReportsPerRequest) {
        prepared.tooMany = true;
        return prepared;
    }
    for (std::size_t i = 0; i < reports.size(); ++i) {
        PreparedReport entry;
        bool guidKnown = false;
        entry.valid = ParseRewardReport(reports[i], entry.report, guidKnown, entry.reason);
        if (!guidKnown) {
            prepared.unconfirmed.push_back(std::move(entry.reason));
            continue;
        }
        prepared.entries.push_back(std::move(entry));
    }
    // Reports apply in the order the game made them: a ball won on the
    // turntable must be there before the shot that spends it.
    std::stable_sort(prepared.entries.begin(), prepared.entries.end(),
                     [](const PreparedReport& a, const PreparedReport& b) { return a.report.guid < b.report.guid; });
    return prepared;
}

// Covers two kinds: reports that had no guid, which get their prefix here, and those HandleReports
// did not credit, whose lines come complete.
void GameBackend::LogWarnings(std::int64_t playerId, const PreparedReports& reports,
                              const std::vector<std::string>& warnings) {
    for (const std::string& reason : reports.unconfirmed)
        common::LogWarning("vexel-server: player " + std::to_string(playerId) +
                           ": report left unconfirmed: " + reason);
    for (const std::string& line : warnings) common::LogWarning(line);
}

// Keeps the order of the entries and any duplicates.
std::vector<std::int64_t> GameBackend::PreparedReports::Guids() const {
    std::vector<std::int64_t> guids;
    guids.reserve(entries.size());
    for (const PreparedReport& entry : entries) guids.push_back(entry.report.guid);
    return guids;
}

Json GameBackend::HandleReports(StorageSession& session, PlayerRecord& player, const PreparedReports& reports,
                                std::vector<std::int64_t> handled, std::int64_t now,
                                std::vector<std::string>& warnings) const {
    ReportContext context;
    context.now = now;
    RuleState rules = RuleState::Parse(player.rulesJson);
    bool frozenKnown = false;
    Json confirmed = Json::array();
    for (const PreparedReport& entry : reports.entries) {
        std::int64_t guid = entry.report.guid;
        confirmed.push_back(guid);
        // Handled before, or earlier in this very request.
        if (std::find(handled.begin(), handled.end(), guid) != handled.end()) continue;
        if (entry.valid && entry.report.origin != kOriginShot && !frozenKnown) {
            for (const auto& w : session.ListWithdrawals(player.id))
                if (w.freezeType == common::kCashCardMoney && WithdrawalOpen(w.status))
                    context.frozenMoney += w.freezeAmount;
            frozenKnown = true;
        }
        std::string reason = entry.reason;
        bool credited = entry.valid && ApplyRewardReport(config_, player, rules, entry.report, context, reason);
        if (!credited)
            warnings.push_back("vexel-server: player " + std::to_string(player.id) + " report " +
                               std::to_string(guid) + " not credited: " + reason);
        ReportRecord record;
        record.playerId = player.id;
        record.guid = guid;
        record.origin = entry.report.origin;
        record.credited = credited;
        record.reason = credited ? "" : reason;
        record.handledAt = now;
        session.InsertReport(record);
        handled.push_back(guid);
        player.lastGuid = std::max(player.lastGuid, guid);
    }
    player.rulesJson = rules.Dump();
    Json data = Json::object();
    data["success_guid"] = std::move(confirmed);
    return data;
}

Json GameBackend::LoginData(const PlayerRecord& player, const std::string& token, std::int64_t now) const {
    Json data = Json::object();
    data["user_id"] = player.id;
    data["is_organic"] = player.isOrganic;
    data["guid"] = player.lastGuid;
    data["balance"] = {{"chips", player.chips.ToDouble()}, {"money", player.money.ToDouble()}};
    data["authorization"] = token;
    data["ad_unit"] = config_.adUnit;
    data["physical_strength"] = PhysicalStrengthJson(player, config_, now);

    Json tags = Json::object();
    for (std::size_t i = 0; i < config_.abtestTags.size(); ++i) {
        const auto& [name, groups] = config_.abtestTags[i];
        tags[name] = groups[std::size_t(player.id + std::int64_t(i)) % groups.size()];
    }
    data["abtest_tags"] = std::move(tags);

    // Every fruit kind is listed, owned or not: the game can only add to a
    // kind that the collection already names.
    Json owned;
    if (!common::TryParseJson(player.fruitsJson, owned) || !owned.is_object()) owned = Json::object();
    Json fruits = Json::object();
    for (int type = 2001; type <= 2025; ++type) {
        std::string key = std::to_string(type);
        fruits[key] = owned.contains(key) ? owned[key] : Json(0);
    }
    data["fruits"] = std::move(fruits);

    if (config_.fixedTurntable) {
        Json queue = Json::array();
        for (std::size_t i = std::size_t(std::max(0, player.fixedRewardsPaid));
             i < config_.fixedTurntable->size(); ++i) {
            const FixedRewardEntry& e = (*config_.fixedTurntable)[i];
            queue.push_back({{"type", e.type}, {"amount", e.amount}, {"level", e.level},
                             {"fixed_num", e.fixedNum}});
        }
        data["fixed_reward"] = {{"2", std::move(queue)}};
    }
    data["rate_a"] = config_.rateA;
    data["rate_b"] = config_.rateB;
    data["nomoads"] = config_.nomoads;
    data["daily_free_turntable_status"] = config_.dailyFreeTurntable == 1 && player.freeTurntableUsed == 0
                                              ? common::kDailyFreeSpinWaiting
                                              : common::kDailyFreeSpinUsed;
    data["close_ad_delay"] = config_.closeAdDelay;

    data["open_active_turntable"] = config_.luckyFreeMode;
    data["active_turntable_status"] = LuckyFreeStatus(player, config_);
    data["user_active_turntable_num"] = player.luckyCount;
    data["active_turntable_num"] = config_.luckyFreeCondition;
    return data;
}

// Comes from the config alone, so it is the same for every player; ForPlayer still asks for a
// valid authorization before sending it.
Json GameBackend::ConfigData() const {
    Json data = Json::object();
    data["normal_reward"] = config_.normalRewardJson;
    data["cash"] = config_.cashJson;
    data["checkpoint"] = config_.checkpointJson;
    data["match_coin"] = config_.matchCoin;
    data["fall_coin"] = config_.fallCoin;
    data["cash_switch"] = config_.cashSwitch;
    return data;
}

}  // namespace server
