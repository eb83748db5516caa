// The general backend: unsigned form POSTs the game sends beside its own
// backend - the device login ("/api/login"), the worth of each watched advert
// ("/api/ad_worth", answered with "data"."worth", the server's valuation of
// that advert as the text of a number) and A/B groups ("/api/ab_test_tag").
// All three are kept as events.
#pragma once

#include "server/backend_types.hpp"
#include "server/server_config.hpp"
#include "server/storage.hpp"

namespace server {

class GeneralBackend {
public:
    GeneralBackend(const ServerConfig& config, Storage& storage, Clock clock);
    BackendResponse Handle(const BackendRequest& request);

private:
    const ServerConfig& config_;
    Storage& storage_;
    Clock clock_;
};

}  // namespace server
