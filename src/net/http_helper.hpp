// HttpHelper: the general backend's plain form POST, unsigned and without
// authorization. The exchange runs on the pool; `handler` gets the reply text
// ("" unless the status is 200), or `errorHandler` runs when nothing came
// back. Both run on the main thread (through ExchangeRunner), and either may
// be empty.
#pragma once

#include <functional>
#include <string>

#include "engine/services/http_client.hpp"

namespace net {

// Arguments in the order they are sent.
using GeneralArgs = engine::HttpFields;

class HttpHelper {
public:
    static void PostAsync(const std::string& url, const GeneralArgs& args, std::function<void(const std::string&)> handler,
                          std::function<void()> errorHandler);
    // The request PostAsync sends (tests).
    static engine::HttpRequest MakePost(const std::string& url, const GeneralArgs& args);
};

}  // namespace net
