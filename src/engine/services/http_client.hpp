// Blocking HTTP over libcurl, for pool threads, plus an asynchronous form POST
// that answers on the main thread.
//  - Time-outs are in seconds. The connect time-out covers name lookup and the
//    TCP (and TLS) handshake; the read/write time-out ends a transfer that moves
//    no bytes for that long (a server that accepts and then says nothing).
//    A value <= 0 means no limit.
//  - Transport success (`ok`) is independent of the HTTP status: a 500 with a
//    body is a delivered reply; `ok` is false only when no reply arrived.
//  - Form fields are URL-encoded (application/x-www-form-urlencoded), so values
//    holding "&", "=" or non-ASCII text arrive intact.
//  - Nothing here logs header values: an "Authorization" header must never
//    reach the log.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class MainThreadQueue;
class ThreadPool;

// Ordered name/value pairs (headers, form fields, query arguments).
using HttpFields = std::vector<std::pair<std::string, std::string>>;

enum class HttpMethod { Get, Post };

struct HttpRequest {
    std::string url;
    HttpMethod method = HttpMethod::Get;
    HttpFields headers;
    // POST: when `form` is not empty the body is the URL-encoded form and the
    // content type "application/x-www-form-urlencoded" unless `contentType` is set.
    HttpFields form;
    // POST with an empty form: this body is sent as it is.
    std::string body;
    std::string contentType;
    double connectTimeoutSeconds = 10.0;
    double readWriteTimeoutSeconds = 10.0;
    // Limit on the whole exchange; <= 0 means none.
    double totalTimeoutSeconds = 0.0;
};

struct HttpResponse {
    bool ok = false;           // a reply was received (any status)
    bool timedOut = false;     // the exchange ended on one of the time-outs
    std::string error;         // curl's error text when !ok
    long status = 0;           // HTTP status, 0 when !ok
    std::string body;
    HttpFields headers;        // response headers of the final reply, in order

    // The first header of that name, compared without case; "" when absent.
    std::string Header(std::string_view name) const;
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    // Replaces the network for tests of code built on HttpClient; an empty
    // function restores libcurl.
    using Transport = std::function<HttpResponse(const HttpRequest&)>;

    // Blocking; call from a pool thread (or a test), never from the frame.
    static HttpResponse Send(const HttpRequest& request);
    static HttpResponse Get(std::string url, HttpFields headers = {});
    static HttpResponse PostForm(std::string url, HttpFields form, HttpFields headers = {});

    // Runs the request on `pool` and calls `callback` on the main thread via
    // `queue` (by default the process-wide pool and queue).
    static void SendAsync(HttpRequest request, Callback callback);
    static void SendAsync(HttpRequest request, Callback callback, ThreadPool& pool,
                          MainThreadQueue& queue);
    // SendAsync with the method forced to POST.
    static void PostFormAsync(HttpRequest request, Callback callback);
    static void PostFormAsync(HttpRequest request, Callback callback, ThreadPool& pool,
                              MainThreadQueue& queue);

    static void SetTransport(Transport transport);

    // For quitting: transfers in flight end within about a second and later
    // requests fail at once, so the pool's shutdown never waits out a 10 s
    // time-out. ResumeTransfers undoes it (tests).
    static void AbortAllTransfers();
    static void ResumeTransfers();

    // Percent-encoding of one component (RFC 3986 unreserved kept as is).
    static std::string UrlEncode(std::string_view text);
    // "a=1&b=2" with both names and values encoded.
    static std::string EncodeForm(const HttpFields& fields);
};

}  // namespace engine
