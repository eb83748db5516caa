#include "server/admin_command.hpp"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "server/backend_types.hpp"
#include "server/prize_check.hpp"
#include "server/rule_state.hpp"
#include "server/storage.hpp"
#include "server/withdrawal_review.hpp"
#include "server/withdrawal_text.hpp"

namespace server {
namespace {

using common::Json;

constexpr int kListLimit = 500;
constexpr int kRecentReports = 20;
constexpr std::size_t kMaxOperatorName = 64;

const char* const kUsage =
    "usage: vexel-server admin SUBCOMMAND --db FILE|postgresql://URI [--operator NAME] [--json]\n"
    "  list [--status N]     withdrawals, those held for review (103) first\n"
    "  show PLAYER           balances, hold, recent reports and prize check of a player\n"
    "  pay WITHDRAWAL        mark an open withdrawal paid (3)\n"
    "  refuse WITHDRAWAL     refuse an open withdrawal (4); its amount returns to the balance\n"
    "  hold PLAYER           hold every new withdrawal of the player for review\n"
    "  release PLAYER        end the hold\n"
    "  audit                 the latest changes, newest first\n"
    "Every change is kept in the audit table with the time and the operator\n"
    "(--operator, else $USER).\n";

struct Options {
    std::string command;
    std::string db;
    std::string operatorName;
    bool json = false;
    int status = 0;
    std::int64_t id = 0;
};

// A refusal the operator can act on; the transaction rolls back.
struct AdminError {
    std::string text;
};

bool ParseId(const std::string& text, std::int64_t& out) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoll(text);
    return out > 0;
}

bool CleanName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxOperatorName &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; });
}

// Text from the store that a player typed (the payout address) goes to the
// operator's terminal with its control characters shown, not obeyed.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

Json WithdrawalJson(const WithdrawalRecord& w) {
    return {{"id", w.id},
            {"player", w.playerId},
            {"cash_id", w.cashId},
            {"status", w.status},
            {"status_name", common::TransactionStatusName(w.status)},
            {"freeze_type", w.freezeType},
            {"freeze_amount", w.freezeAmount.Text()},
            {"out_amount", w.outAmount.Text()},
            {"address", w.address},
            {"name", w.name},
            {"created_at", UtcText(w.createdAt)},
            {"updated_at", UtcText(w.updatedAt)}};
}

std::string WithdrawalLine(const WithdrawalRecord& w) {
    return "withdrawal " + std::to_string(w.id) + "  player " + std::to_string(w.playerId) + "  " +
           common::TransactionStatusName(w.status) + " (" + std::to_string(w.status) + ")  " +
           (w.freezeType == common::kCashCardMoney ? "$" + w.freezeAmount.Text() : w.freezeAmount.Text() + " coins") + " for $" +
           w.outAmount.Text() + "  to " + Printable(w.address) + "  " + UtcText(w.createdAt);
}

Json List(StorageSession& session, const Options& o, std::string& text) {
    // Those held for review come first however old they are, then the newest of the rest.
    std::vector<WithdrawalRecord> list =
        session.ListAllWithdrawals(o.status == 0 ? int(common::kTransactionAuditing) : o.status, kListLimit);
    if (o.status == 0)
        for (WithdrawalRecord& w : session.ListAllWithdrawals(0, kListLimit))
            if (w.status != common::kTransactionAuditing && list.size() < std::size_t(kListLimit)) list.push_back(std::move(w));
    Json rows = Json::array();
    for (const WithdrawalRecord& w : list) {
        rows.push_back(WithdrawalJson(w));
        text += WithdrawalLine(w) + "\n";
    }
    if (list.empty()) text = "no withdrawals\n";
    return rows;
}

Json AuditList(StorageSession& session, std::string& text) {
    Json rows = Json::array();
    for (const AuditRecord& a : session.ListAudit(kListLimit)) {
        rows.push_back({{"id", a.id}, {"at", UtcText(a.at)}, {"operator", a.operatorName}, {"action", a.action},
                        {"target", a.target}, {"detail", a.detail}});
        text += UtcText(a.at) + "  " + Printable(a.operatorName) + "  " + a.action + " " + a.target + ": " +
                Printable(a.detail) + "\n";
    }
    if (rows.empty()) text = "no changes yet\n";
    return rows;
}

Json Show(StorageSession& session, const Options& o, std::string& text) {
    std::optional<PlayerRecord> player = session.FindPlayerById(o.id);
    if (!player) throw AdminError{"no player " + std::to_string(o.id)};
    const RuleState rules = RuleState::Parse(player->rulesJson);
    const PrizeCheck check = CheckPrizes(rules);
    const std::string review = ReviewReason(*player, rules);
    std::vector<ReportRecord> reports = session.RecentReports(player->id, kRecentReports);
    Json reportRows = Json::array();
    std::string reportText;
    for (const ReportRecord& r : reports) {
        reportRows.push_back({{"guid", r.guid}, {"origin", r.origin}, {"credited", r.credited},
                              {"reason", r.reason}, {"handled_at", UtcText(r.handledAt)}});
        reportText += "  " + std::to_string(r.guid) + "  origin " + std::to_string(r.origin) + "  " +
                      (r.credited ? "credited" : "refused: " + Printable(r.reason)) + "\n";
    }
    Json withdrawals = Json::array();
    for (const WithdrawalRecord& w : session.ListWithdrawals(player->id)) withdrawals.push_back(WithdrawalJson(w));
    text = "player " + std::to_string(player->id) + (player->held ? "  HELD for review" : "") + "\n" +
           "  money $" + player->money.Text() + ", coins " + player->chips.Text() + ", extra balls " +
           std::to_string(player->diceExtra) + "\n" + "  prize check: " + check.Text() + "\n" +
           "  new withdrawals: " + (review.empty() ? "queued" : "held for review (" + review + ")") + "\n" +
           "  withdrawals: " + std::to_string(withdrawals.size()) + "\n" + "  recent reports:\n" +
           (reportText.empty() ? "  none\n" : reportText);
    return {{"id", player->id},
            {"held", player->held},
            {"money", player->money.Text()},
            {"chips", player->chips.Text()},
            {"extra_balls", player->diceExtra},
            {"prize_check",
             {{"claims", check.claims}, {"statistic", check.statistic}, {"degrees", check.degrees},
              {"p_value", check.pValue}, {"failed", check.failed}}},
            {"review", review},
            {"shots", rules.shots},
            {"bubbles", rules.bubbles},
            {"withdrawals", std::move(withdrawals)},
            {"recent_reports", std::move(reportRows)}};
}

void Audit(StorageSession& session, const Options& o, std::int64_t now, const std::string& target,
           const std::string& detail) {
    AuditRecord a;
    a.at = now;
    a.operatorName = o.operatorName;
    a.action = o.command;
    a.target = target;
    a.detail = detail;
    session.InsertAudit(a);
}

Json Settle(StorageSession& session, const Options& o, std::int64_t now, std::string& text) {
    std::optional<WithdrawalRecord> w = session.FindWithdrawal(o.id);
    if (!w) throw AdminError{"no withdrawal " + std::to_string(o.id)};
    if (!WithdrawalOpen(w->status))
        throw AdminError{"withdrawal " + std::to_string(o.id) + " is already " + common::TransactionStatusName(w->status) +
                         "; nothing changed"};
    const bool pay = o.command == "pay";
    const int status = pay ? common::kTransactionSuccess : common::kTransactionFailed;
    std::string detail = common::TransactionStatusName(w->status) + " -> " + common::TransactionStatusName(status);
    if (!pay) {
        std::optional<PlayerRecord> player = session.FindPlayerById(w->playerId);
        if (!player) throw AdminError{"the player of withdrawal " + std::to_string(o.id) + " is gone"};
        Micros& balance = w->freezeType == common::kCashCardMoney ? player->money : player->chips;
        balance += w->freezeAmount;
        session.UpdatePlayer(*player);
        detail += ", " + w->freezeAmount.Text() + (w->freezeType == common::kCashCardMoney ? " dollars" : " coins") + " returned";
    }
    session.UpdateWithdrawalStatus(w->id, status, now);
    Audit(session, o, now, "withdrawal " + std::to_string(w->id), detail);
    w->status = status;
    w->updatedAt = now;
    text = "withdrawal " + std::to_string(w->id) + ": " + detail + "\n";
    return WithdrawalJson(*w);
}

Json Hold(StorageSession& session, const Options& o, std::int64_t now, std::string& text) {
    std::optional<PlayerRecord> player = session.FindPlayerById(o.id);
    if (!player) throw AdminError{"no player " + std::to_string(o.id)};
    const bool hold = o.command == "hold";
    const bool was = player->held;
    player->held = hold;
    session.UpdatePlayer(*player);
    Audit(session, o, now, "player " + std::to_string(player->id), was == hold ? "unchanged" : hold ? "held" : "released");
    text = "player " + std::to_string(player->id) + (hold ? " is held for review\n" : " is no longer held\n");
    return {{"id", player->id}, {"held", hold}};
}

// Reads the command line; false with a message for a bad one.
bool ParseArgs(int argc, char** argv, Options& o, std::string& error) {
    std::vector<std::string> positional;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (a == "--db") {
            if (!value(o.db)) return (error = "--db needs a value", false);
        } else if (a == "--operator") {
            if (!value(o.operatorName)) return (error = "--operator needs a value", false);
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--status") {
            std::int64_t status = 0;
            if (!value(text) || !ParseId(text, status) || status > 1000)
                return (error = "--status needs a status number (1, 2, 3, 4 or 103)", false);
            o.status = int(status);
        } else if (a.rfind("--", 0) == 0) {
            return (error = "unknown option " + a, false);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.empty()) return (error = "no subcommand", false);
    o.command = positional[0];
    static const std::vector<std::string> withId = {"show", "pay", "refuse", "hold", "release"};
    const bool needsId = std::find(withId.begin(), withId.end(), o.command) != withId.end();
    if (!needsId && o.command != "list" && o.command != "audit") return (error = "unknown subcommand " + o.command, false);
    if (positional.size() != (needsId ? 2u : 1u) || (needsId && !ParseId(positional[1], o.id)))
        return (error = o.command + (needsId ? " needs one id (a whole number)" : " takes no argument"), false);
    if (o.db.empty()) return (error = "--db is required", false);
    if (o.operatorName.empty()) {
        const char* user = std::getenv("USER");
        o.operatorName = user ? user : "";
    }
    const bool changes = needsId && o.command != "show";
    if (changes && !CleanName(o.operatorName))
        return (error = "a change needs --operator NAME (or $USER): at most 64 printable characters, no spaces",
                false);
    return true;
}

}  // namespace

int RunAdmin(int argc, char** argv, std::ostream& out, std::ostream& err) {
    for (int i = 0; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            out << kUsage;
            return 0;
        }
    Options o;
    std::string error;
    if (!ParseArgs(argc, argv, o, error)) {
        err << "vexel-server admin: " << error << "\n" << kUsage;
        return 2;
    }
    // The operator names an existing database: a mistyped path must not
    // quietly become a new, empty one.
    if (!IsPostgresUri(o.db) && !std::filesystem::exists(o.db)) {
        err << "vexel-server admin: " << o.db << ": no such database file\n";
        return 1;
    }
    std::unique_ptr<Storage> storage =
        IsPostgresUri(o.db) ? OpenPostgresStorage(o.db, 1, error) : OpenSqliteStorage(o.db, error);
    if (!storage) {
        err << "vexel-server admin: " << error << "\n";
        return 1;
    }
    const std::int64_t now = SystemClock();
    Json result;
    std::string text;
    try {
        storage->Run([&](StorageSession& session) {
            text.clear();
            if (o.command == "list") result = List(session, o, text);
            else if (o.command == "audit") result = AuditList(session, text);
            else if (o.command == "show") result = Show(session, o, text);
            else if (o.command == "pay" || o.command == "refuse") result = Settle(session, o, now, text);
            else result = Hold(session, o, now, text);
        });
    } catch (const AdminError& e) {
        err << "vexel-server admin: " << e.text << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "vexel-server admin: " << e.what() << "\n";
        return 1;
    }
    if (o.json) out << result.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    else out << text;
    return 0;
}

}  // namespace server
