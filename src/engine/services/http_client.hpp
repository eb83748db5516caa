// Blocking HTTP over libcurl, for pool threads, plus an asynchronous form POST
// that answers on the main thread.
//  - Time-outs are in seconds. The connect time-out covers name lookup and the
//    TCP (and TLS) handshake; the read/write time-out ends a transfer that moves
//    no bytes for that long (a server that accepts and then says nothing); the
//    total time-out ends the whole exchange, however the bytes trickle in.
//    A value <= 0 means no limit.
//  - A reply body is capped (after any gzip/deflate decoding): a longer one is
//    not delivered (`ok` false, `tooLong` true), so an endless or bomb-sized
//    body costs at most the cap in memory.
//  - Transport success (`ok`) is independent of the HTTP status: a 500 with a
//    body is a delivered reply; `ok` is false only when no reply arrived.
//  - Form fields are URL-encoded (application/x-www-form-urlencoded), so values
//    holding "&", "=" or non-ASCII text arrive intact.
//  - Nothing here logs header values: an "Authorization" header must never
//    reach the log.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class MainThreadQueue;
class ThreadPool;

// The bounds on one exchange, shared by every HTTP transport of the game (this
// libcurl one and the browser's fetch of the web build). Real replies are a
// few kilobytes (the configuration, the largest, under 100 KB); 4 MB after
// decoding is far above any of them and small enough that a hostile body
// cannot grow the game. Ten seconds is the whole exchange, connection
// included: a frame waiting on an exchange never waits longer.
inline constexpr std::size_t kMaxReplyBytes = std::size_t{4} << 20;
inline constexpr double kExchangeTimeoutSeconds = 10.0;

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
    double connectTimeoutSeconds = kExchangeTimeoutSeconds;
    double readWriteTimeoutSeconds = kExchangeTimeoutSeconds;
    // Limit on the whole exchange; <= 0 means none.
    double totalTimeoutSeconds = kExchangeTimeoutSeconds;
    // Longest body accepted, decoded; 0 means no limit.
    std::size_t maxReplyBytes = kMaxReplyBytes;
};

struct HttpResponse {
    bool ok = false;           // a reply was received (any status)
    bool timedOut = false;     // the exchange ended on one of the time-outs
    bool tooLong = false;      // the body passed the request's maxReplyBytes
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
