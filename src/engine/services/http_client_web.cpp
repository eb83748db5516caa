// HttpClient in the browser: the exchange goes out through fetch and its
// outcome comes back between frames, then to the main-thread queue like the
// pool's answers do natively. The page has no threads to block, so the
// blocking Send is refused with an undelivered reply.
//
// The bounds are the native client's: each reply is capped at 4 MB after
// the browser has decoded it, and the whole exchange must end within its
// time-out (the total time-out when one is set, else the longest of the
// connect and read/write time-outs). A reply over the cap or past the
// deadline is undelivered (ok false), never half a body.
#include "engine/services/http_client.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <map>

#include "common/json.hpp"
#include "common/log.hpp"
#include "engine/services/main_thread_queue.hpp"

namespace engine {
namespace {

constexpr int kMaxReplyBytes = 4 * 1024 * 1024;

struct Waiting {
    HttpClient::Callback callback;
    MainThreadQueue* queue = nullptr;
};

struct State {
    std::map<int, Waiting> waiting;
    int nextId = 1;
    bool aborting = false;
    HttpClient::Transport transport;
};

State& S() {
    static State state;
    return state;
}

int DeadlineMilliseconds(const HttpRequest& request) {
    const double seconds = request.totalTimeoutSeconds > 0
                               ? request.totalTimeoutSeconds
                               : std::max(request.connectTimeoutSeconds, request.readWriteTimeoutSeconds);
    // No limit at all is not offered: a reply that never ends would hold its
    // callback for ever.
    return seconds > 0 ? std::max(1, static_cast<int>(seconds * 1000.0)) : 60000;
}

std::string WithQuery(const std::string& url, const HttpFields& fields) {
    if (fields.empty()) return url;
    const char separator = url.find('?') == std::string::npos ? '?' : '&';
    return url + separator + HttpClient::EncodeForm(fields);
}

// The request's headers as a JSON object for fetch; a line break in a name or
// value would be refused by fetch anyway, and is dropped here with the
// native client's warning. Values are never logged.
std::string HeadersJson(const HttpRequest& request, const std::string& contentType) {
    common::Json headers = common::Json::object();
    if (!contentType.empty()) headers["Content-Type"] = contentType;
    for (const auto& [name, value] : request.headers) {
        if ((name + value).find_first_of("\r\n") != std::string::npos || name.empty()) {
            common::LogWarning("HttpClient: header \"" + name + "\" dropped (line break in it)");
            continue;
        }
        headers[name] = value;
    }
    return headers.dump();
}

EM_JS(void, vexel_fetch_start,
      (int id, const char* url, const char* method, const char* headers, const char* body, int bodyLength,
       int deadlineMs, int maxBytes),
      {
          const controller = new AbortController();
          let why = "";
          const timer = setTimeout(() => { why = "time-out"; controller.abort(); }, deadlineMs);
          Module.vexelFetches = Module.vexelFetches || {};
          Module.vexelFetches[id] = controller;
          const init = {
              method: UTF8ToString(method),
              headers: JSON.parse(UTF8ToString(headers)),
              signal: controller.signal,
              credentials: "same-origin",
              cache: "no-store",
          };
          if (bodyLength >= 0) init.body = HEAPU8.slice(body, body + bodyLength);
          const address = UTF8ToString(url);
          const finish = (status, headerText, bytes, error, timedOut) => {
              clearTimeout(timer);
              delete Module.vexelFetches[id];
              const put = (data) => {
                  const p = Module._malloc(data.length + 1);
                  HEAPU8.set(data, p);
                  HEAPU8[p + data.length] = 0;
                  return p;
              };
              const enc = new TextEncoder();
              const h = put(enc.encode(headerText));
              const b = put(bytes);
              const e = put(enc.encode(error));
              Module._vexel_fetch_done(id, status, h, b, bytes.length, e, timedOut ? 1 : 0);
              Module._free(h);
              Module._free(b);
              Module._free(e);
          };
          // Started after the frame that asked: a fetch costs the page a
          // millisecond or more to set up (a shot's result sends several),
          // which the frame would otherwise wait for. The request is read
          // above, while its strings are still there.
          setTimeout(async () => {
              try {
                  const reply = await fetch(address, init);
                  const chunks = [];
                  let total = 0;
                  if (reply.body) {
                      const reader = reply.body.getReader();
                      for (;;) {
                          const part = await reader.read();
                          if (part.done) break;
                          total += part.value.length;
                          if (total > maxBytes) {
                              why = "over-long";
                              controller.abort();
                              throw new Error("reply over " + maxBytes + " bytes");
                          }
                          chunks.push(part.value);
                      }
                  }
                  const bytes = new Uint8Array(total);
                  let at = 0;
                  for (const c of chunks) { bytes.set(c, at); at += c.length; }
                  const lines = [];
                  reply.headers.forEach((value, name) => lines.push(name + ": " + value));
                  finish(reply.status, lines.join("\n"), bytes, "", false);
              } catch (err) {
                  const text = why === "time-out" ? "no complete reply within " + deadlineMs + " ms"
                             : why === "over-long" ? "reply over " + maxBytes + " bytes"
                             : why === "shutdown" ? "transfer aborted: the game is shutting down"
                             : String(err && err.message ? err.message : err);
                  finish(0, "", new Uint8Array(0), text, why === "time-out");
              }
          }, 0);
      });

EM_JS(void, vexel_fetch_abort_all, (), {
    for (const id in (Module.vexelFetches || {})) Module.vexelFetches[id].abort();
});

void Hand(MainThreadQueue& queue, HttpClient::Callback callback, HttpResponse response) {
    if (!callback) return;
    queue.Post([callback = std::move(callback), response = std::move(response)] { callback(response); });
}

HttpFields ParseHeaders(const char* text) {
    HttpFields fields;
    std::string_view rest(text);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto colon = line.find(": ");
        if (colon != std::string_view::npos)
            fields.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + 2)));
    }
    return fields;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void vexel_fetch_done(int id, int status, const char* headers, const char* body,
                                                      int bodyLength, const char* error, int timedOut) {
    auto it = S().waiting.find(id);
    if (it == S().waiting.end()) return;
    Waiting waiting = std::move(it->second);
    S().waiting.erase(it);
    HttpResponse response;
    if (status > 0 && !S().aborting) {
        response.ok = true;
        response.status = status;
        response.body.assign(body, static_cast<std::size_t>(bodyLength));
        response.headers = ParseHeaders(headers);
    } else {
        response.timedOut = timedOut != 0;
        response.error = S().aborting ? "transfer aborted: the game is shutting down" : error;
    }
    Hand(*waiting.queue, std::move(waiting.callback), std::move(response));
}

HttpResponse HttpClient::Send(const HttpRequest& request) {
    if (S().transport) return S().transport(request);
    HttpResponse failed;
    failed.error = "a blocking exchange cannot run in the browser";
    return failed;
}

namespace {

void StartFetch(const HttpRequest& request, HttpClient::Callback callback, MainThreadQueue& queue) {
    if (S().transport || S().aborting) {
        Hand(queue, std::move(callback), HttpClient::Send(request));
        return;
    }
    const bool isPost = request.method == HttpMethod::Post;
    const std::string url = isPost ? request.url : WithQuery(request.url, request.form);
    std::string body;
    std::string contentType = request.contentType;
    if (isPost && !request.form.empty()) {
        body = HttpClient::EncodeForm(request.form);
        if (contentType.empty()) contentType = "application/x-www-form-urlencoded";
    } else if (isPost) {
        body = request.body;
    }
    const int id = S().nextId++;
    S().waiting[id] = Waiting{std::move(callback), &queue};
    vexel_fetch_start(id, url.c_str(), isPost ? "POST" : "GET", HeadersJson(request, contentType).c_str(),
                      body.data(), isPost ? static_cast<int>(body.size()) : -1, DeadlineMilliseconds(request),
                      kMaxReplyBytes);
}

}  // namespace

void HttpClient::SendAsync(HttpRequest request, Callback callback) {
    StartFetch(request, std::move(callback), MainThreadQueue::Default());
}

// No pool: fetch runs beside the page's one thread.
void HttpClient::SendAsync(HttpRequest request, Callback callback, ThreadPool&, MainThreadQueue& queue) {
    StartFetch(request, std::move(callback), queue);
}

void HttpClient::SetTransport(Transport transport) { S().transport = std::move(transport); }

void HttpClient::AbortAllTransfers() {
    S().aborting = true;
    vexel_fetch_abort_all();
}

void HttpClient::ResumeTransfers() { S().aborting = false; }

}  // namespace engine
