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

// How far a request's "timestamp" may lie from the server's clock. The game
// stamps requests and cash-out links with the phone's local wall-clock time,
// so the window covers every time zone plus an hour of travel.
constexpr std::int64_t kTimestampWindowSeconds = 15 * 3600;

// The longest device id (udid) a guest login may carry.
constexpr std::size_t kMaxUdidLength = 200;

// The most reward reports one request may carry; the game sends at most 50.
constexpr std::size_t kMaxReportsPerRequest = 100;

// Unix seconds; tests pass their own clock.
using Clock = std::function<std::int64_t()>;
std::int64_t SystemClock();

struct BackendRequest {
    std::string method;         // "GET" or "POST"
    std::string path;
    common::RequestArgs args;   // query or form, decoded
    std::string authorization;  // the "Authorization" header, "" when absent
    std::string origin;         // the "Origin" header, "" when absent
    std::string host;           // the "Host" header
    std::string peer;           // the client's address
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
    kCodeStaleTimestamp = 1006,
    kCodeTooManyReports = 1007,
    kCodeTooManyRequests = 1429,
    kCodeBodyTooLarge = 1413,
    kCodeUnknownPath = 1404,
    kCodeInternal = 1500,
};

}  // namespace server
