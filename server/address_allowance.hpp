// How many of something (requests, new players) one client address may have
// in a window of time, counted in this process:
//
//   AddressAllowance allowance(600, 60'000);   // 600 a minute
//   if (!allowance.Admit(request.peer, nowMs)) ...refuse with 429...;
//
// IPv6 addresses count by their /64 (one subscriber's prefix: a client that
// owns a /64 could otherwise take a new address for every request); IPv4
// addresses, mapped ones included, count whole. The window is fixed: it
// starts with an address's first request and its count clears once it has
// passed. Addresses whose window has passed are forgotten once many are held.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class AddressAllowance {
public:
    AddressAllowance(int perWindow, std::int64_t windowMs) : perWindow_(perWindow), windowMs_(windowMs) {}

    // Counts one for `peer` at `nowMs` (any clock that only moves forward);
    // false when the address has used up its allowance.
    bool Admit(const std::string& peer, std::int64_t nowMs);

    // The key `peer` counts under.
    static std::string GroupOf(const std::string& peer);

private:
    struct Rate {
        std::int64_t at = 0;
        int count = 0;
    };

    int perWindow_;
    std::int64_t windowMs_;
    std::mutex mutex_;
    std::unordered_map<std::string, Rate> rates_;
};

}  // namespace server
