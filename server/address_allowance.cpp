#include "server/address_allowance.hpp"

#include <arpa/inet.h>

#include <cstring>
#include <iterator>

namespace server {

std::string AddressAllowance::GroupOf(const std::string& peer) {
    in6_addr v6{};
    if (peer.find(':') == std::string::npos || inet_pton(AF_INET6, peer.c_str(), &v6) != 1) return peer;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
        return text;
    }
    std::memset(&v6.s6_addr[8], 0, 8);
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(AF_INET6, &v6, text, sizeof text);
    return std::string(text) + "/64";
}

bool AddressAllowance::Admit(const std::string& peer, std::int64_t nowMs) {
    std::string key = GroupOf(peer);
    std::lock_guard<std::mutex> lock(mutex_);
    if (rates_.size() > 100000) {
        // Forget the addresses whose allowance has refilled anyway.
        for (auto it = rates_.begin(); it != rates_.end();)
            it = nowMs - it->second.at > windowMs_ ? rates_.erase(it) : std::next(it);
    }
    auto [it, added] = rates_.try_emplace(std::move(key));
    Rate& rate = it->second;
    if (added || nowMs - rate.at > windowMs_) {
        rate.at = nowMs;
        rate.count = 0;
    }
    return ++rate.count <= perWindow_;
}

}  // namespace server
