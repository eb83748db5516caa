#include "server/cashout_page.hpp"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/log.hpp"
#include "common/number_format.hpp"
#include "server/form.hpp"
#include "server/html.hpp"
#include "server/withdrawal_review.hpp"
#include "server/withdrawal_text.hpp"
#include "server/secure_random.hpp"
#include "server/sha256.hpp"

namespace server {
namespace {

constexpr std::size_t kMaxAddress = 200;

bool AllDigits(const std::string& text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool LowerHex40(const std::string& text) {
    if (text.size() != 40) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

const std::string& Arg(const common::RequestArgs& args, const char* key) {
    static const std::string empty;
    auto it = args.find(key);
    return it == args.end() ? empty : it->second;
}

// Only fixed texts reach the page through the notice, never what was posted.
std::string NoticeText(const std::string& code) {
    if (code == "requested") return "Your cash-out request was received. It is listed below.";
    if (code == "not_affordable") return "Your balance does not cover this offer yet.";
    if (code == "bad_address")
        return "Enter the address the payout should go to (at most " + std::to_string(kMaxAddress) + " characters).";
    if (code == "unknown_offer") return "This offer is not available.";
    if (code == "closed") return "Cash-outs are closed at the moment.";
    if (code == "resent") return "This form was already sent. Your request is listed below if it went through.";
    return "";
}

const char* kStyle =
    "body{font-family:sans-serif;margin:0;padding:16px;background:#f4f1fb;color:#222;"
    "max-width:560px;margin:auto}h1{font-size:1.4em}section{background:#fff;border-radius:12px;"
    "padding:12px 16px;margin:12px 0;box-shadow:0 1px 3px #0002}.balance{display:flex;gap:16px;"
    "font-size:1.2em}.offer form{display:flex;flex-direction:column;gap:8px}input,button{font-size:1em;"
    "padding:10px;border-radius:8px;border:1px solid #aaa}button{background:#6b3fd4;color:#fff;"
    "border:none}button:disabled{background:#bbb}.notice{background:#fff6d5}table{width:100%;"
    "border-collapse:collapse;font-size:.9em}td,th{padding:6px 4px;border-bottom:1px solid #eee;"
    "text-align:left;word-break:break-all}";

std::string PageShell(const std::string& title, const std::string& inner) {
    return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" + EscapeHtml(title) + "</title><style>" + kStyle + "</style></head><body>" +
           inner + "</body></html>";
}

void PageHeaders(BackendResponse& response) {
    response.contentType = "text/html; charset=utf-8";
    response.headers = {
        {"Cache-Control", "no-store"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
        {"X-Content-Type-Options", "nosniff"},
        {"Content-Security-Policy",
         "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'"},
    };
}

}  // namespace

CashoutPage::CashoutPage(const ServerConfig& config, Storage& storage, const TokenBook& tokens,
                         std::string signingKey, Clock clock)
    : config_(config), storage_(storage), tokens_(tokens), signingKey_(std::move(signingKey)),
      clock_(clock ? std::move(clock) : Clock(SystemClock)) {}

BackendResponse CashoutPage::ErrorPage(int status, const std::string& title, const std::string& text) {
    BackendResponse response;
    response.status = status;
    response.code = status;
    response.body = PageShell(title, "<h1 id=\"error\">" + EscapeHtml(title) + "</h1><section><p>" +
                                         EscapeHtml(text) + "</p></section>");
    PageHeaders(response);
    return response;
}

std::string CashoutPage::LinkQuery(const Link& link) {
    // The three values passed CheckLink: digits and hex only, safe unescaped.
    return std::string(kPath) + "?user_id=" + link.userId + "&timestamp=" + link.timestamp +
           "&signature=" + link.signature;
}

CashoutPage::LinkCheck CashoutPage::CheckLink(const common::RequestArgs& args, Link& link,
                                              PlayerRecord& player, StorageSession& session,
                                              std::int64_t now) const {
    link.userId = Arg(args, "user_id");
    link.timestamp = Arg(args, "timestamp");
    link.signature = Arg(args, "signature");
    if (!AllDigits(link.userId, 18) || !AllDigits(link.timestamp, 12) || !LowerHex40(link.signature))
        return LinkCheck::Malformed;
    std::optional<PlayerRecord> found = session.FindPlayerById(std::stoll(link.userId));
    if (!found) return LinkCheck::BadSignature;
    std::string token = tokens_.TokenOf(*found);
    std::string expected = common::CashoutSignature(token, link.userId, link.timestamp, signingKey_);
    if (token.empty() || !common::SignaturesEqual(expected, link.signature)) return LinkCheck::BadSignature;
    link.authorization = token;
    if (std::llabs(std::stoll(link.timestamp) - now) > kLinkWindowSeconds) return LinkCheck::Expired;
    player = std::move(*found);
    return LinkCheck::Valid;
}

std::string CashoutPage::FormToken(const Link& link, const std::string& nonce) {
    return nonce + "." +
           HmacSha256Hex(link.authorization, "cashout-form|" + link.userId + "|" + link.signature + "|" + nonce);
}

bool CashoutPage::FormTokenMatches(const Link& link, const std::string& token, std::string& nonce) {
    std::size_t dot = token.find('.');
    if (dot != 32 || token.size() != 32 + 1 + 64) return false;
    nonce = token.substr(0, dot);
    if (!std::all_of(nonce.begin(), nonce.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return false;
    return common::SignaturesEqual(FormToken(link, nonce), token);
}

namespace {

// "scheme://host[:port]" -> "host[:port]"
std::string Authority(const std::string& origin) {
    std::size_t scheme = origin.find("://");
    return scheme == std::string::npos ? origin : origin.substr(scheme + 3);
}

}  // namespace

BackendResponse CashoutPage::Handle(const BackendRequest& request) {
    std::int64_t now = clock_();
    bool post = request.method == "POST";
    if (post && !request.origin.empty() && request.origin != "null" && Authority(request.origin) != request.host) {
        common::LogWarning("vexel-server: cash-out form posted from another site refused");
        BackendResponse refused =
            ErrorPage(403, "This request came from another site", "Open the cash-out page again from the game.");
        return refused;
    }
    BackendResponse response;
    LinkCheck check = LinkCheck::Malformed;
    try {
        storage_.Run([&](StorageSession& session) {
            response = BackendResponse{};
            Link link;
            PlayerRecord player;
            check = CheckLink(request.args, link, player, session, now);
            if (check != LinkCheck::Valid) return;
            response.playerId = player.id;
            if (post) {
                std::string nonce;
                if (!FormTokenMatches(link, Arg(request.args, "form_token"), nonce)) {
                    check = LinkCheck::BadForm;
                    return;
                }
                std::string notice = session.ClaimOnce("cashout-form:" + nonce, now)
                                         ? RequestWithdrawal(request.args, player, session, now)
                                         : "resent";
                response.status = 303;
                response.headers = {{"Location", LinkQuery(link) + "&notice=" + notice},
                                    {"Cache-Control", "no-store"}};
                response.contentType = "text/plain";
                response.body = "See " + LinkQuery(link);
                return;
            }
            std::vector<WithdrawalRecord> withdrawals = session.ListWithdrawals(player.id);
            response.body = RenderPage(player, link, withdrawals, NoticeText(Arg(request.args, "notice")),
                                       FormToken(link, RandomHex(16)));
            PageHeaders(response);
        });
    } catch (const std::exception& e) {
        common::LogError(std::string("vexel-server: cash-out page failed: ") + e.what());
        return ErrorPage(500, "Something went wrong", "The page could not be shown. Try again later.");
    }
    switch (check) {
        case LinkCheck::Valid: return response;
        case LinkCheck::Expired:
            return ErrorPage(403, "This link has expired", "Open the cash-out page again from the game.");
        case LinkCheck::BadForm:
            common::LogWarning("vexel-server: cash-out form without a valid token refused");
            return ErrorPage(403, "This form is not valid", "Open the cash-out page again from the game.");
        case LinkCheck::Malformed:
        case LinkCheck::BadSignature:
            break;
    }
    return ErrorPage(403, "This link is not valid", "Open the cash-out page again from the game.");
}

std::string CashoutPage::RequestWithdrawal(const common::RequestArgs& args, PlayerRecord& player,
                                           StorageSession& session, std::int64_t now) const {
    if (config_.cashSwitch != 1) return "closed";
    const std::string& cashId = Arg(args, "cash_id");
    const CashOffer* offer = nullptr;
    for (const auto& o : config_.cash)
        if (AllDigits(cashId, 9) && o.id == std::stoi(cashId) && common::BoughtWithBalance(o.inType)) offer = &o;
    if (!offer) return "unknown_offer";

    std::string address = Arg(args, "address");
    auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t'; };
    address.erase(address.begin(), std::find_if(address.begin(), address.end(), notSpace));
    address.erase(std::find_if(address.rbegin(), address.rend(), notSpace).base(), address.end());
    bool control = std::any_of(address.begin(), address.end(),
                               [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    if (address.empty() || address.size() > kMaxAddress || control || !IsValidUtf8(address)) return "bad_address";

    Micros& balance = offer->inType == common::kCashCardMoney ? player.money : player.chips;
    Micros price = Micros::FromDouble(offer->inAmount);
    if (balance < price) return "not_affordable";
    balance -= price;

    WithdrawalRecord w;
    w.playerId = player.id;
    w.cashId = offer->id;
    w.freezeType = offer->inType;
    w.freezeAmount = price;
    w.address = address;
    const std::string review = ReviewReason(player);
    w.status = review.empty() ? common::kTransactionWaiting : common::kTransactionAuditing;
    w.createdAt = now;
    w.updatedAt = now;
    w.currency = "USD";
    w.name = offer->name;
    w.outAmount = Micros::FromDouble(offer->outAmount);
    std::int64_t id = session.InsertWithdrawal(w);
    session.UpdatePlayer(player);
    common::LogInfo("vexel-server: player " + std::to_string(player.id) + " requested withdrawal " +
                    std::to_string(id) + " of offer " + std::to_string(offer->id) +
                    (review.empty() ? "" : ", held for review: " + review));
    return "requested";
}

std::string CashoutPage::RenderPage(const PlayerRecord& player, const Link& link,
                                    const std::vector<WithdrawalRecord>& withdrawals,
                                    const std::string& notice, const std::string& formToken) const {
    std::string html = "<h1>Cash out</h1>";
    if (!notice.empty())
        html += "<section class=\"notice\" id=\"notice\">" + EscapeHtml(notice) + "</section>";
    html += "<section class=\"balance\"><div>Dollars: <b id=\"money\">$" +
            EscapeHtml(common::FormatMoney(player.money.ToDouble())) + "</b></div><div>Coins: <b id=\"chips\">" +
            EscapeHtml(common::FormatN0(player.chips.ToDouble())) + "</b></div></section>";

    html += "<h2>Offers</h2>";
    for (const auto& offer : config_.cash) {
        if (!common::BoughtWithBalance(offer.inType)) continue;
        bool money = offer.inType == common::kCashCardMoney;
        Micros balance = money ? player.money : player.chips;
        Micros inAmount = Micros::FromDouble(offer.inAmount);
        bool affordable = balance >= inAmount;
        std::string price = money ? "$" + common::FormatMoney(offer.inAmount)
                                  : common::FormatN0(offer.inAmount) + " coins";
        std::string id = std::to_string(offer.id);
        html += "<section class=\"offer\" id=\"offer-" + id + "\"><p><b>" + EscapeHtml(offer.name) +
                "</b>: $" + EscapeHtml(common::FormatMoney(offer.outAmount)) + " for " +
                EscapeHtml(price) + "</p>";
        if (!affordable) {
            double shortfall = (inAmount - balance).ToDouble();
            html += "<p>" + EscapeHtml(money ? "$" + common::FormatMoney(shortfall) + " more needed"
                                             : common::FormatN0(shortfall) + " more coins needed") +
                    "</p>";
        } else if (config_.cashSwitch != 1) {
            html += "<p>Cash-outs are closed at the moment.</p>";
        } else {
            html += "<form method=\"post\" action=\"" + std::string(kPath) + "\">"
                    "<input type=\"hidden\" name=\"user_id\" value=\"" + EscapeHtml(link.userId) + "\">"
                    "<input type=\"hidden\" name=\"timestamp\" value=\"" + EscapeHtml(link.timestamp) + "\">"
                    "<input type=\"hidden\" name=\"signature\" value=\"" + EscapeHtml(link.signature) + "\">"
                    "<input type=\"hidden\" name=\"cash_id\" value=\"" + EscapeHtml(id) + "\">"
                    "<input type=\"hidden\" name=\"form_token\" value=\"" + EscapeHtml(formToken) + "\">"
                    "<input type=\"text\" name=\"address\" required maxlength=\"" + std::to_string(kMaxAddress) + "\" "
                    "placeholder=\"Payout address (e-mail)\" aria-label=\"Payout address\">"
                    "<button type=\"submit\">Request $" + EscapeHtml(common::FormatMoney(offer.outAmount)) +
                    "</button></form>";
        }
        html += "</section>";
    }

    html += "<h2>Your withdrawals</h2><section id=\"withdrawals\">";
    if (withdrawals.empty()) {
        html += "<p id=\"no-withdrawals\">No withdrawals yet.</p>";
    } else {
        html += "<table><tr><th>Offer</th><th>Payout</th><th>Address</th><th>Status</th><th>Created</th></tr>";
        for (const auto& w : withdrawals) {
            html += "<tr class=\"withdrawal\"><td>" + EscapeHtml(w.name) + "</td><td>$" +
                    EscapeHtml(common::FormatMoney(w.outAmount.ToDouble())) + "</td><td>" + EscapeHtml(w.address) +
                    "</td><td class=\"status\">" + EscapeHtml(common::TransactionStatusName(w.status)) + "</td><td>" +
                    EscapeHtml(UtcText(w.createdAt)) + "</td></tr>";
        }
        html += "</table>";
    }
    html += "</section>";
    return PageShell("Cash out", html);
}

}  // namespace server
