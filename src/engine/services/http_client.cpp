#include "engine/services/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <memory>
#include <mutex>

#include "common/log.hpp"
#include "engine/services/main_thread_queue.hpp"
#include "engine/services/thread_pool.hpp"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// Read before a transfer starts and again from its progress callback, so setting it reaches
// transfers on other threads without a lock.
std::atomic<bool> g_aborting{false};
std::mutex g_transportMutex;
HttpClient::Transport g_transport;

// Several pool threads may send their first request at the same moment; call_once makes the others
// wait until curl's global setup is done.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A positive time below one millisecond is raised to 1, because 0 would switch the read/write
// limit off: 0.0004 s gives 1 and 2.5 s gives 2500.
long ToMilliseconds(double seconds) {
    return seconds > 0.0 ? std::max(1L, static_cast<long>(seconds * 1000.0)) : 0L;
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

struct Exchange {
    CURL* curl = nullptr;
    HttpResponse response;
    long readWriteMs = 0;
    std::size_t maxBody = 0;
    bool tooLong = false;
    // No byte count equals -1, so the first check after connecting counts as movement and sets
    // lastActivity before any idle time is measured.
    curl_off_t lastMoved = -1;
    Clock::time_point lastActivity{};
    bool stalled = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    if (exchange->maxBody > 0 && bytes > exchange->maxBody - exchange->response.body.size()) {
        // Returning less than was handed over makes curl end the transfer.
        exchange->tooLong = true;
        return 0;
    }
    exchange->response.body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (after "100 Continue" or a proxy's reply): keep only
        // the headers of the final reply.
        exchange->response.headers.clear();
        return line.size();
    }
    // Splits at the first colon only, so a value may contain more of them. A line without one,
    // such as the blank line that ends the headers, is skipped but still reported as consumed.
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        exchange->response.headers.emplace_back(Trim(line.substr(0, colon)),
                                                Trim(line.substr(colon + 1)));
    }
    return line.size();
}

// The read/write time-out: the transfer is abandoned when no byte has moved in
// either direction for that long once the connection stands. curl's own
// low-speed check works in whole seconds; this keeps milliseconds.
int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* exchange = static_cast<Exchange*>(user);
    if (g_aborting.load()) {
        // A non-zero return makes curl end the transfer with an error.
        return 1;
    }
    if (exchange->readWriteMs <= 0) {
        return 0;
    }
    curl_off_t connectedAt = 0;
    curl_easy_getinfo(exchange->curl, CURLINFO_CONNECT_TIME_T, &connectedAt);
    if (connectedAt <= 0) {
        return 0;  // still connecting: the connect time-out is in charge
    }
    const auto now = Clock::now();
    // Adding both directions means that a long upload counts as activity although no reply has
    // arrived yet.
    const curl_off_t moved = downloaded + uploaded;
    if (moved != exchange->lastMoved) {
        exchange->lastMoved = moved;
        exchange->lastActivity = now;
        return 0;
    }
    const auto idle =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - exchange->lastActivity);
    // With a limit of 250 ms, 249 ms of silence is tolerated and 250 ms ends the transfer. The
    // flag lets SendWithCurl tell a stall from a shutdown, since curl reports the same code for
    // both.
    if (idle.count() >= exchange->readWriteMs) {
        exchange->stalled = true;
        return 1;
    }
    return 0;
}

// Joins with '&' when the URL already has a query: "/a?x=1" with the field y=2 becomes
// "/a?x=1&y=2".
std::string WithQuery(const std::string& url, const HttpFields& fields) {
    if (fields.empty()) {
        return url;
    }
    const char separator = url.find('?') == std::string::npos ? '?' : '&';
    return url + separator + HttpClient::EncodeForm(fields);
}

HttpResponse SendWithCurl(const HttpRequest& request) {
    InitCurlOnce();
    HttpResponse failed;
    if (g_aborting.load()) {
        failed.error = "transfers aborted: the game is shutting down";
        return failed;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                             &curl_easy_cleanup);
    if (!curl) {
        failed.error = "could not create a curl handle";
        return failed;
    }
    Exchange exchange;
    exchange.curl = curl.get();
    exchange.readWriteMs = ToMilliseconds(request.readWriteTimeoutSeconds);
    exchange.maxBody = request.maxReplyBytes;

    const bool isPost = request.method == HttpMethod::Post;
    const std::string url = isPost ? request.url : WithQuery(request.url, request.form);
    std::string body;
    std::string contentType = request.contentType;
    if (isPost) {
        if (!request.form.empty()) {
            body = HttpClient::EncodeForm(request.form);
            if (contentType.empty()) {
                contentType = "application/x-www-form-urlencoded";
            }
        } else {
            body = request.body;
        }
    }

    curl_slist* headerList = nullptr;
    auto addHeader = [&headerList](const std::string& line) {
        headerList = curl_slist_append(headerList, line.c_str());
    };
    if (!contentType.empty()) {
        addHeader("Content-Type: " + contentType);
    }
    // Without this curl waits up to a second for "100 Continue" on larger bodies.
    addHeader("Expect:");
    for (const auto& [name, value] : request.headers) {
        // A line break inside a header would smuggle in more headers; the value
        // is not logged, it may be a credential.
        if ((name + value).find_first_of("\r\n") != std::string::npos || name.empty()) {
            common::LogWarning("HttpClient: header \"" + name + "\" dropped (line break in it)");
            continue;
        }
        // "Name;" is curl's way of sending a header with an empty value.
        addHeader(value.empty() ? name + ";" : name + ": " + value);
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(headerList,
                                                                        &curl_slist_free_all);

    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // pool threads: no SIGALRM for time-outs
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ToMilliseconds(request.connectTimeoutSeconds));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, ToMilliseconds(request.totalTimeoutSeconds));
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    if (isPost) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body.c_str());
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(h);
    HttpResponse& response = exchange.response;
    if (code != CURLE_OK) {
        HttpResponse result;
        result.timedOut = code == CURLE_OPERATION_TIMEDOUT || exchange.stalled;
        result.tooLong = exchange.tooLong;
        if (g_aborting.load()) {
            result.error = "transfer aborted: the game is shutting down";
        } else if (exchange.tooLong) {
            result.error = "reply longer than " + std::to_string(exchange.maxBody) + " bytes";
        } else if (exchange.stalled) {
            result.error = "no data moved for " + std::to_string(exchange.readWriteMs) +
                           " ms (read/write time-out)";
        } else {
            result.error = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
        }
        return result;
    }
    response.ok = true;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    return std::move(response);
}

}  // namespace

// Copies the transport under the lock and calls the copy after releasing it. A slow request
// therefore does not block other senders, a transport may itself call SetTransport without
// deadlock, and a replacement affects only later calls.
HttpResponse HttpClient::Send(const HttpRequest& request) {
    Transport transport;
    {
        std::lock_guard lock(g_transportMutex);
        transport = g_transport;
    }
    return transport ? transport(request) : SendWithCurl(request);
}

void HttpClient::SendAsync(HttpRequest request, Callback callback) {
    SendAsync(std::move(request), std::move(callback), ThreadPool::Default(),
              MainThreadQueue::Default());
}

void HttpClient::SendAsync(HttpRequest request, Callback callback, ThreadPool& pool,
                           MainThreadQueue& queue) {
    // The request and callback move into the job, but the queue is held by reference and must
    // outlive it.
    pool.Submit([request = std::move(request), callback = std::move(callback), &queue] {
        HttpResponse response = Send(request);
        // Without a callback the request is still sent; only its reply is dropped.
        if (!callback) {
            return;
        }
        // The enclosing lambda is not mutable, which makes its callback const, so it is copied
        // here, while the local response can be moved.
        queue.Post([callback, response = std::move(response)] { callback(response); });
    });
}

void HttpClient::SetTransport(Transport transport) {
    std::lock_guard lock(g_transportMutex);
    g_transport = std::move(transport);
}

// Only SendWithCurl and its progress callback read the flag, so a transport installed with
// SetTransport still runs after this. The flag stays set until ResumeTransfers.
void HttpClient::AbortAllTransfers() { g_aborting = true; }

void HttpClient::ResumeTransfers() { g_aborting = false; }

}  // namespace engine
