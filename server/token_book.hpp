// Authorization tokens. A token is HMAC-SHA-256(server secret, per-player
// salt), 64 hex digits; the database keeps only the salt and the token's
// SHA-256, so a copy of the database alone yields no usable token. The server
// can still re-derive a player's token, which the cash-out page needs: its
// signature covers the authorization value.
#pragma once

#include <string>

#include "server/storage.hpp"

namespace server {

class TokenBook {
public:
    explicit TokenBook(std::string secret) : secret_(std::move(secret)) {}

    // Gives the player a fresh token (replacing any earlier one) and returns it.
    std::string Issue(PlayerRecord& player) const;
    // The player's current token, or "" when none was issued.
    std::string TokenOf(const PlayerRecord& player) const;
    static std::string HashOf(const std::string& token);

private:
    std::string secret_;
};

}  // namespace server
