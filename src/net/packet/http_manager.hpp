// HttpManager: the packet HTTP client. POST sends a package to HTTP_HOST_IP +
// its MessageAPI with the converter's body; at most one request per path is
// in flight (a second one is refused at once, through its failure callback).
// An optional responder may veto a request before it goes and observes each
// outcome. Outcomes come back on the main thread:
//   reply "code" "0"      -> the relevant reply package, filled by the converter,
//                            to OnResponseSuccessed
//   any other code        -> the reply text to OnResponseFailed
//   nothing came back     -> the error to OnNetworkError
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/services/http_client.hpp"
#include "net/packet/net_package.hpp"

namespace Qz {

struct HttpSession {
    std::string SessionName;  // the message path
    std::function<void(std::shared_ptr<HttpRevPackage>)> OnResponseSuccessed;
    std::function<void(const std::string&)> OnResponseFailed;
    std::function<void(const std::string&)> OnNetworkError;
};

class IHttpDataConvertor {
public:
    virtual ~IHttpDataConvertor() = default;
    // The request body for a package (sent as a form).
    virtual std::string ToBody(const HttpSendPackage& package) = 0;
    // Fills `into` from a reply body; false when it does not fit.
    virtual bool FromBody(const std::string& body, HttpRevPackage& into) = 0;
};

class IHttpResponser {
public:
    virtual ~IHttpResponser() = default;
    // False refuses the request before it is sent.
    virtual bool OnNotifyBeforePost(const HttpSendPackage& package) { (void)package; return true; }
    virtual void OnNotifyResponseSucceed(const std::string& api, const std::string& body) { (void)api; (void)body; }
    virtual void OnNotifyResponseFailed(const std::string& api, const std::string& why) { (void)api; (void)why; }
};

class HttpManager {
public:
    static inline std::string HTTP_HOST_IP = "127.0.0.1";
    static inline engine::HttpFields HTTPHeader;
    static inline std::shared_ptr<IHttpDataConvertor> DataConvertor;
    static inline std::shared_ptr<IHttpResponser> HttpResponser;

    // Main thread. False when the request was not sent (null package, no
    // converter, a request on that path in flight, or vetoed).
    static bool POST(std::shared_ptr<HttpSendPackage> sendPackage,
                     std::function<void(std::shared_ptr<HttpRevPackage>)> onResponseSuccessed,
                     std::function<void(const std::string&)> onResponseFailed,
                     std::function<void(const std::string&)> onNetworkError);

    // Sessions in flight, by message path.
    static const std::map<std::string, HttpSession>& HttpSessions();
    static void ResetForTests();
};

}  // namespace Qz
