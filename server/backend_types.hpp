// The request and response shapes the backends work on, free of any HTTP
// library, so that the rules can be driven directly and the transport swapped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/request_signature.hpp"

namespace server {

// Unix seconds; tests pass their own clock.
using Clock = std::function<std::int64_t()>;
std::int64_t SystemClock();

struct BackendRequest {
    std::string method;         // "GET" or "POST"
    std::string path;
    common::RequestArgs args;   // query or form, decoded
    std::string authorization;  // the "Authorization" header, "" when absent
};

struct BackendResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // For the request log line.
    std::int64_t playerId = 0;
    int code = 0;
};

// Reply codes besides 0.
enum ReplyCode : int {
    kCodeBadSignature = 1001,
    kCodeBadAuthorization = 1002,
    kCodeMissingArgument = 1003,
    kCodeBadArgument = 1004,
    kCodeNoAdRefill = 1005,
    kCodeUnknownPath = 1404,
    kCodeInternal = 1500,
};

}  // namespace server
