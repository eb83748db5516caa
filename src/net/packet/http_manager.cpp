#include "net/packet/http_manager.hpp"

#include "common/log.hpp"
#include "net/exchange_runner.hpp"

namespace Qz {
namespace {

std::map<std::string, HttpSession>& Sessions() {
    static std::map<std::string, HttpSession> sessions;
    return sessions;
}

}  // namespace

const std::map<std::string, HttpSession>& HttpManager::HttpSessions() { return Sessions(); }

void HttpManager::ResetForTests() {
    Sessions().clear();
    HTTP_HOST_IP = "127.0.0.1";
    HTTPHeader.clear();
    DataConvertor.reset();
    HttpResponser.reset();
}

bool HttpManager::POST(std::shared_ptr<HttpSendPackage> sendPackage,
                       std::function<void(std::shared_ptr<HttpRevPackage>)> onResponseSuccessed,
                       std::function<void(const std::string&)> onResponseFailed,
                       std::function<void(const std::string&)> onNetworkError) {
    if (!sendPackage) {
        common::LogError("消息包不能为空");
        return false;
    }
    if (!DataConvertor) {
        common::LogError("请在HttpManager中配置一个数据转化器");
        return false;
    }
    const std::string api = sendPackage->MessageAPI();
    if (Sessions().count(api)) {
        if (onResponseFailed) onResponseFailed("a request to " + api + " is already in flight");
        return false;
    }
    if (HttpResponser && !HttpResponser->OnNotifyBeforePost(*sendPackage)) {
        if (onResponseFailed) onResponseFailed("refused before sending: " + api);
        return false;
    }
    Sessions()[api] = HttpSession{api, std::move(onResponseSuccessed), std::move(onResponseFailed), std::move(onNetworkError)};

    engine::HttpRequest request;
    request.method = engine::HttpMethod::Post;
    request.url = HTTP_HOST_IP + api;
    request.body = DataConvertor->ToBody(*sendPackage);
    request.contentType = "application/x-www-form-urlencoded;charset=utf-8";
    request.headers = HTTPHeader;
    const common::Json extra = sendPackage->ToHeaderJson();
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it) request.headers.emplace_back(it.key(), common::TextForm(it.value()));

    net::ExchangeRunner::Send(std::move(request), 0, api, [api, sendPackage](const engine::HttpResponse& r) {
        auto found = Sessions().find(api);
        if (found == Sessions().end()) return;
        HttpSession session = std::move(found->second);
        Sessions().erase(found);
        if (!r.ok) {
            net::ExchangeRunner::TraceReply(0, -1);
            if (HttpResponser) HttpResponser->OnNotifyResponseFailed(api, r.error);
            if (session.OnNetworkError) session.OnNetworkError(r.error);
            return;
        }
        common::Json reply;
        const bool parsed = common::TryParseJson(r.body, reply) && reply.is_object() && reply.contains("code");
        const bool success = parsed && common::TextForm(reply["code"]) == "0";
        net::ExchangeRunner::TraceReply(0, success ? 0 : 1);
        if (!success) {
            if (HttpResponser) HttpResponser->OnNotifyResponseFailed(api, r.body);
            if (session.OnResponseFailed) session.OnResponseFailed(r.body);
            return;
        }
        std::shared_ptr<HttpRevPackage> rev = sendPackage->RelevantRevPackage();
        if (rev && DataConvertor && !DataConvertor->FromBody(r.body, *rev)) {
            if (HttpResponser) HttpResponser->OnNotifyResponseFailed(api, r.body);
            if (session.OnResponseFailed) session.OnResponseFailed(r.body);
            return;
        }
        if (HttpResponser) HttpResponser->OnNotifyResponseSucceed(api, r.body);
        if (session.OnResponseSuccessed) session.OnResponseSuccessed(rev);
    });
    return true;
}

}  // namespace Qz
