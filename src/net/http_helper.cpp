#include "net/http_helper.hpp"

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/log_excerpt.hpp"
#include "net/exchange_runner.hpp"

namespace net {
namespace {

std::string ArgsJson(const GeneralArgs& args) {
    common::Json j = common::Json::object();
    for (const auto& [k, v] : args) j[k] = v;
    // Invalid UTF-8 in an argument is replaced in the log text; the default mode would throw and
    // stop the send.
    return j.dump(-1, ' ', false, common::Json::error_handler_t::replace);
}

std::string PathOf(const std::string& url) {
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

}  // namespace

engine::HttpRequest HttpHelper::MakePost(const std::string& url, const GeneralArgs& args) {
    engine::HttpRequest request;
    request.method = engine::HttpMethod::Post;
    request.url = url;
    request.form = args;
    request.contentType = "application/x-www-form-urlencoded;charset=utf-8";
    return request;
}

void HttpHelper::PostAsync(const std::string& url, const GeneralArgs& args,
                           std::function<void(const std::string&)> handler, std::function<void()> errorHandler) {
    common::LogInfo("Post: url:" + url + ", args:" + ArgsJson(args));
    ExchangeRunner::Send(MakePost(url, args), 0, PathOf(url),
                         [url, handler = std::move(handler), errorHandler = std::move(errorHandler)](
                             const engine::HttpResponse& r) {
        if (!r.ok) {
            common::LogError("Post: url:" + url + " failed: " + r.error);
            ExchangeRunner::TraceReply(0, -1);
            if (errorHandler) errorHandler();
            return;
        }
        const std::string text = r.status == 200 ? r.body : std::string();
        common::LogInfo("Post: url:" + url + " resp:" + common::LogExcerpt(text));
        ExchangeRunner::TraceReply(0, 0);
        if (handler) handler(text);
    });
}

}  // namespace net
