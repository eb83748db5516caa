// The general backend: unsigned form POSTs the game sends beside its own
// backend - the device login ("/api/login"), the worth of each watched advert
// ("/api/ad_worth", answered with "data"."worth", the server's valuation of
// that advert as the text of a number) and A/B groups ("/api/ab_test_tag").
// All three are kept as events, bounded: only the keys the game sends, each
// value clipped, the newest few hundred of each kind per device (its "af_id",
// else its "idfa"), and a request allowance per address (429, code 1429).
#pragma once

#include <chrono>
#include <string>

#include "server/address_allowance.hpp"
#include "server/backend_types.hpp"
#include "server/server_config.hpp"
#include "server/storage.hpp"

namespace server {

struct GeneralLimits {
    std::size_t maxValue = 256;
    int eventsPerDevice = 200;
    // A device sends a few of these per start and one per advert; an address
    // may stand for many phones behind one carrier gateway.
    int requestsPerWindow = 600;
    std::chrono::steady_clock::duration window = std::chrono::minutes(1);
};

class GeneralBackend {
public:
    GeneralBackend(const ServerConfig& config, Storage& storage, Clock clock, GeneralLimits limits = {});
    BackendResponse Handle(const BackendRequest& request);

private:
    const ServerConfig& config_;
    Storage& storage_;
    Clock clock_;
    GeneralLimits limits_;
    AddressAllowance allowance_;
};

}  // namespace server
