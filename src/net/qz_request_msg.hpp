// One request to the game backend and, once the exchange is over, its
// outcome: code 0 with "data", "tag" and "time" on success; the backend's code
// and message on a refusal; code -1 and the request-failed text (ui::kTextRequestFailed) when it was not delivered.
#pragma once

#include <string>

#include "common/json.hpp"
#include "net/request_url.hpp"

namespace net {

class QzRequestMsg {
public:
    explicit QzRequestMsg(RequestUrl url) : requestUrl(url) {}

    RequestUrl requestUrl;
    int code = 0;
    std::string message;
    common::Json data;
    common::Json tag;
    std::string time;
    // How many more times a transport failure may be retried.
    int resendCount = 0;

    // "code : C\nmessage : M\ndata : JSON\n", with any authorization value in
    // the data shown as "(hidden)" (these lines go to the log).
    std::string ToString() const;
};

// A copy of `value` fit for the log: every "authorization" member, at any
// depth, reads "(hidden)".
common::Json HideSecrets(const common::Json& value);

}  // namespace net
