// The cash-out page at "/api/withdraw/verify", opened by the game in the
// phone's browser with user_id, timestamp and signature in the query (the
// signature covers the player's authorization, so only the game that holds it
// can make a working link). A signed visit shows the balances, the cash-out
// offers and the player's withdrawals; an affordable offer is requested with
// a payout address through a POST to the same path carrying the same three
// values, which freezes the price and records a withdrawal in status Waiting.
// A wrong or missing signature shows an error page and changes nothing.
//
// The POST must also carry the one-time token of the page it came from
// (bound to the signed link and the player), so another site that knows a
// link cannot post the form; a token is taken once (a second post of the same
// form is answered with a notice and changes nothing). A POST whose Origin
// names another site is refused; "null" (what browsers send under the page's
// no-referrer policy) is left to the token.
//
// Plain server-rendered HTML for a phone screen; every value is escaped, no
// script runs, and the page is never cached or framed.
#pragma once

#include "server/backend_types.hpp"
#include "server/server_config.hpp"
#include "server/storage.hpp"
#include "server/token_book.hpp"

namespace server {

class CashoutPage {
public:
    static constexpr const char* kPath = "/api/withdraw/verify";
    // How far a link's timestamp may lie from the server's clock, either way.
    static constexpr std::int64_t kLinkWindowSeconds = kTimestampWindowSeconds;

    CashoutPage(const ServerConfig& config, Storage& storage, const TokenBook& tokens,
                std::string signingKey, Clock clock);

    BackendResponse Handle(const BackendRequest& request);

private:
    struct Link {
        std::string userId, timestamp, signature;
        std::string authorization;  // the player's, which signed the link
    };
    enum class LinkCheck { Valid, Malformed, BadSignature, Expired, BadForm };

    // The one-time token of the page's forms: a fresh nonce and a MAC over
    // it, the player and the signed link, keyed with the player's
    // authorization. A POST must carry one, and each is taken once.
    static std::string FormToken(const Link& link, const std::string& nonce);
    static bool FormTokenMatches(const Link& link, const std::string& token, std::string& nonce);

    LinkCheck CheckLink(const common::RequestArgs& args, Link& link, PlayerRecord& player,
                        StorageSession& session, std::int64_t now) const;
    std::string RequestWithdrawal(const common::RequestArgs& args, PlayerRecord& player,
                                  StorageSession& session, std::int64_t now) const;
    std::string RenderPage(const PlayerRecord& player, const Link& link,
                           const std::vector<WithdrawalRecord>& withdrawals,
                           const std::string& notice, const std::string& formToken) const;
    static BackendResponse ErrorPage(int status, const std::string& title, const std::string& text);
    static std::string LinkQuery(const Link& link);

    const ServerConfig& config_;
    Storage& storage_;
    const TokenBook& tokens_;
    std::string signingKey_;
    Clock clock_;
};

}  // namespace server
