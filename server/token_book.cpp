/*
 * Derives authorization tokens from the player's salt; Issue replaces the salt before calling
 * TokenOf, so the stored hash matches the new token and the old one can no longer be derived.
 */
#include "server/token_book.hpp"

#include "server/secure_random.hpp"
#include "server/sha256.hpp"

namespace server {

std::string TokenBook::Issue(PlayerRecord& player) const {
    player.tokenSalt = RandomHex(16);
    std::string token = TokenOf(player);
    player.tokenHash = HashOf(token);
    return token;
}

std::string TokenBook::TokenOf(const PlayerRecord& player) const {
    if (player.tokenSalt.empty()) return "";
    return HmacSha256Hex(secret_, "vexel-authorization:" + player.tokenSalt);
}

std::string TokenBook::HashOf(const std::string& token) { return Sha256Hex(token); }

}  // namespace server
