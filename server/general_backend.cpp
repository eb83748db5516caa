#include "server/general_backend.hpp"

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/number_format.hpp"

namespace server {
namespace {

constexpr std::size_t kMaxValue = 1024;

}  // namespace

GeneralBackend::GeneralBackend(const ServerConfig& config, Storage& storage, Clock clock)
    : config_(config), storage_(storage), clock_(clock ? std::move(clock) : Clock(SystemClock)) {}

BackendResponse GeneralBackend::Handle(const BackendRequest& request) {
    using common::Json;
    BackendResponse response;
    Json body = Json::object();
    const char* kind = nullptr;
    Json data = Json::object();
    if (request.method == "POST" && request.path == "/api/login") {
        kind = "general_login";
    } else if (request.method == "POST" && request.path == "/api/ab_test_tag") {
        kind = "ab_test_tag";
    } else if (request.method == "POST" && request.path == "/api/ad_worth") {
        kind = "ad_worth";
        auto source = request.args.find("ad_source");
        double worth = config_.adWorthDefault;
        if (source != request.args.end()) {
            auto it = config_.adWorthBySource.find(source->second);
            if (it != config_.adWorthBySource.end()) worth = it->second;
        }
        data["worth"] = common::DoubleText(worth);
    }
    if (!kind) {
        response.status = 404;
        response.code = 1404;
        body["code"] = 1404;
        body["message"] = "no such request";
        body["data"] = nullptr;
        response.body = body.dump();
        return response;
    }
    Json payload = Json::object();
    for (const auto& [key, value] : request.args)
        payload[key] = value.size() <= kMaxValue ? value : value.substr(0, kMaxValue);
    try {
        std::int64_t now = clock_();
        storage_.Run([&](StorageSession& session) { session.InsertEvent(0, kind, payload.dump(), now); });
    } catch (const std::exception& e) {
        common::LogError(std::string("vexel-server: general ") + request.path + " failed: " + e.what());
        response.code = 1500;
        body["code"] = 1500;
        body["message"] = "the server could not store the report";
        body["data"] = nullptr;
        response.body = body.dump();
        return response;
    }
    body["code"] = 0;
    body["message"] = "";
    body["data"] = std::move(data);
    response.body = body.dump();
    return response;
}

}  // namespace server
