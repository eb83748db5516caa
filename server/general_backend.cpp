#include "server/general_backend.hpp"

#include <algorithm>
#include <chrono>

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/number_format.hpp"
#include "common/reply_envelope.hpp"
#include "server/form.hpp"

namespace server {
namespace {

using common::Json;

// The keys the game sends on each path; nothing else is kept.
struct Kind {
    const char* path;
    const char* name;
    std::vector<const char*> keys;
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"/api/login", "general_login", {"af_id", "bundle_id", "timestamp", "idfa", "version"}},
        {"/api/ab_test_tag", "ab_test_tag",
         {"af_id", "bundle_id", "timestamp", "test_no", "test_name", "test_group", "test_group_name"}},
        {"/api/ad_worth", "ad_worth",
         {"af_id", "bundle_id", "timestamp", "network_id", "ad_source", "type", "revenue", "idfa"}},
    };
    return kinds;
}

BackendResponse Reply(int status, int code, const std::string& message, Json data) {
    BackendResponse response;
    response.status = status;
    response.code = code;
    Json body = Json::object();
    body["code"] = code;
    body["message"] = message;
    body["data"] = std::move(data);
    response.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return response;
}

}  // namespace

GeneralBackend::GeneralBackend(const ServerConfig& config, Storage& storage, Clock clock, GeneralLimits limits)
    : config_(config),
      storage_(storage),
      clock_(clock ? std::move(clock) : Clock(SystemClock)),
      limits_(limits),
      allowance_(limits.requestsPerWindow,
                 std::chrono::duration_cast<std::chrono::milliseconds>(limits.window).count()) {}

BackendResponse GeneralBackend::Handle(const BackendRequest& request) {
    const Kind* kind = nullptr;
    for (const Kind& k : Kinds())
        if (request.method == "POST" && request.path == k.path) kind = &k;
    if (!kind) return Reply(404, 1404, "no such request", nullptr);
    auto steadyMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    if (!allowance_.Admit(request.peer, steadyMs))
        return Reply(429, kCodeTooManyRequests, "too many requests from this address; try again in a minute",
                     nullptr);

    if (!AllUtf8(request.args))
        return Reply(400, kCodeBadArgument, "every argument must be UTF-8 text", nullptr);

    Json data = Json::object();
    if (request.path == "/api/ad_worth") {
        auto source = request.args.find("ad_source");
        double worth = config_.adWorthDefault;
        if (source != request.args.end()) {
            auto it = config_.adWorthBySource.find(source->second);
            if (it != config_.adWorthBySource.end()) worth = it->second;
        }
        data["worth"] = common::DoubleText(worth);
    }
    Json payload = Json::object();
    for (const char* key : kind->keys) {
        auto it = request.args.find(key);
        if (it == request.args.end()) continue;
        payload[key] = ClipUtf8(it->second, limits_.maxValue);
    }
    // The device is the attribution id, else the advertising id.
    std::string device;
    for (const char* key : {"af_id", "idfa"})
        if (device.empty() && payload.contains(key)) device = payload[key].get<std::string>();
    try {
        std::int64_t now = clock_();
        std::string text = payload.dump();
        storage_.Run([&](StorageSession& session) {
            session.InsertDeviceEvent(kind->name, device, text, now, limits_.eventsPerDevice);
        });
    } catch (const std::exception& e) {
        common::LogError(std::string("vexel-server: general ") + request.path + " failed: " + e.what());
        return Reply(200, 1500, "the server could not store the report", nullptr);
    }
    return Reply(200, 0, "", std::move(data));
}

}  // namespace server
