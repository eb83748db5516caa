// One HTTP listener of vexel-server, event-driven (libmicrohttpd, epoll): a
// slow or idle client costs a socket, never a thread, so a thousand clients
// trickling their headers in leave every other request answered at once.
//
//   HttpListener game;
//   std::string error;
//   if (!game.Start("game", "127.0.0.1", 0, limits, handler, true, error)) ...;
//   game.Port();  // the bound port (0 asks for a free one)
//   game.Stop();  // also done by the destructor
//
// Bounds, all refused with the JSON reply envelope and a log line:
//  - the port is bound exclusively: a port in use is a start-up error;
//  - request bodies are taken up to `maxBody` after decoding, whether sent
//    plain, chunked or packed (gzip, deflate), else 413 (code 1413); other
//    content encodings get 415 (code 1415);
//  - at most `maxConnections` connections, `perAddressConnections` from one
//    address (so that a few addresses cannot take every slot); a connection
//    must deliver each request's headers within `headerDeadlineSeconds` and
//    the whole request, body included, within `requestDeadlineSeconds` (both
//    from its start or the end of the last request); a body still arriving
//    `minBodyRateGraceSeconds` after the headers must have come at
//    `minBodyBytesPerSecond` on average; a connection is closed after
//    `idleTimeoutSeconds` without a byte. A client that trickles a byte now
//    and then is cut off within seconds, not held while each byte resets
//    the idle timer;
//  - framing that two parsers could read two ways is refused with 400 and
//    the connection closed: differing Content-Length headers, Content-Length
//    together with Transfer-Encoding, a transfer coding other than chunked,
//    a header name holding anything but name characters (such as a space
//    before the colon). A proxy in front that framed the request otherwise
//    could make a body's bytes pass here for a second request.
// Handlers run on the listener's `threads` threads, which also serve the
// sockets; a handler may block (on the store) for the few milliseconds a
// commit takes. Logs one line per request (path, player, code, time) when
// `logRequests`, and always for refusals of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/backend_types.hpp"

namespace server {

struct HttpRequest {
    std::string method;
    std::string path;           // decoded, without the query
    std::string query;          // as sent, after "?"
    std::string body;           // decoded
    std::string authorization;  // "" when absent
    std::string origin;         // the "Origin" header, "" when absent
    std::string host;           // the "Host" header
    std::string peer;           // the client's address
    std::string acceptEncoding; // "Accept-Encoding", for the page's files
    std::string ifNoneMatch;    // "If-None-Match", for the page's files
};

using HttpHandler = std::function<BackendResponse(const HttpRequest&)>;

struct HttpLimits {
    std::size_t maxBody = 1 << 20;
    unsigned maxConnections = 8192;
    // A carrier gateway puts many phones behind one address, but each holds a
    // connection for the moment of a request: 256 at once is far more than
    // one address of real players needs, and 32 addresses are needed to fill
    // every slot.
    unsigned perAddressConnections = 256;
    int headerDeadlineSeconds = 10;
    int requestDeadlineSeconds = 30;
    int minBodyRateGraceSeconds = 5;
    int minBodyBytesPerSecond = 1024;
    int idleTimeoutSeconds = 10;
    int threads = 8;
    int backlog = 4096;
};

class HttpListener {
public:
    HttpListener();
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // `name` starts each log line ("game", "general").
    bool Start(const std::string& name, const std::string& host, int port, const HttpLimits& limits,
               HttpHandler handler, bool logRequests, std::string& error);
    void Stop();
    int Port() const;

    struct State;  // the library's callbacks reach it

private:
    std::unique_ptr<State> state_;
};

}  // namespace server
