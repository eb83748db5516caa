#include "server/http_listener.hpp"

#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "common/log.hpp"
#include "common/reply_envelope.hpp"

namespace server {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A body over the limit is still read (and dropped) up to this many times the
// limit, so that the client gets the refusal instead of a reset connection.
constexpr std::size_t kDrainFactor = 4;

// One request in progress on a connection.
struct Exchange {
    std::string target;  // the request line's target, as sent
    std::string body;    // as received, before any content decoding
    std::size_t received = 0;
    bool headersSeen = false;
    bool tooLarge = false;  // the rest of the body is read and dropped, then refused
    bool answered = false;  // a refusal was queued while the body was still arriving
    SteadyClock::time_point start = SteadyClock::now();
    std::string logLine;    // written once the reply has gone out
};

// Changes ASCII letters only, whatever the locale. Content coding names are case-insensitive, so
// "GZIP" must compare equal to "gzip".
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// What the deadlines need to know of a connection.
struct Tracked {
    int fd = -1;
    bool inRequest = false;          // headers complete, request not yet finished
    bool bodyDone = false;           // the whole request is in: handled or answered
    SteadyClock::time_point since;   // start of the connection or end of its last request
    SteadyClock::time_point headersAt;
    std::size_t bodyBytes = 0;
    // Set once the reaper has shut the stream down, so later passes do not count the connection
    // again while the library is still cleaning it up.
    bool closing = false;
};

// Whether `c` may stand in a header name (a token character).
bool IsNameCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

// The headers as the library kept them, duplicates and names as sent
// included, read for framing a second parser could read otherwise.
struct Framing {
    int lengths = 0;
    std::string length;
    bool lengthsDiffer = false;
    bool transfer = false;
    bool transferNotChunked = false;
    bool badName = false;

    static MHD_Result Visit(void* cls, MHD_ValueKind, const char* key, const char* value) {
        auto* f = static_cast<Framing*>(cls);
        std::string name = key ? key : "";
        std::string text = value ? value : "";
        if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameCharacter)) f->badName = true;
        name = Lower(name);
        if (name == "content-length") {
            if (f->lengths++ > 0 && text != f->length) f->lengthsDiffer = true;
            f->length = text;
        } else if (name == "transfer-encoding") {
            f->transfer = true;
            if (Lower(text) != "chunked") f->transferNotChunked = true;
        }
        return MHD_YES;
    }

    // Why the request is refused, or "" when its framing is plain.
    std::string Problem() const {
        if (badName) return "a header name holds characters no header name has";
        if (lengthsDiffer) return "the request has Content-Length headers that differ";
        if (transfer && lengths > 0) return "the request has both Content-Length and Transfer-Encoding";
        if (transferNotChunked) return "the only transfer coding taken is chunked";
        return "";
    }
};

// A missing header and an empty one both give an empty string; callers cannot tell them apart.
std::string Header(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? value : "";
}

// Gives the numeric address without the port, so connections from one address share the same text.
// It is empty when the library has no address or the family is neither IPv4 nor IPv6.
std::string PeerOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return "";
    char text[INET6_ADDRSTRLEN] = "";
    const sockaddr* addr = info->client_addr;
    if (addr->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text, sizeof text);
    else if (addr->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text, sizeof text);
    return text;
}

// Unpacks a gzip or zlib stream into at most `limit` bytes; false when the
// result would be larger (`tooLarge`) or the stream is broken.
bool Inflate(const std::string& packed, bool gzip, std::size_t limit, std::string& out, bool& tooLarge) {
    tooLarge = false;
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer; without it a zlib
    // header is expected. A bare deflate stream without that header therefore fails as broken.
    if (inflateInit2(&z, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = uInt(packed.size());
    out.clear();
    char buffer[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        std::size_t got = sizeof buffer - z.avail_out;
        // Checked before the append, so the output never grows past the limit; the excess is at
        // most this one buffer. With a limit of 131072 bytes, two full buffers of 65536 fit
        // exactly, and one further byte ends the loop with tooLarge set.
        if (out.size() + got > limit) {
            tooLarge = true;
            break;
        }
        out.append(buffer, got);
        if (rc == Z_OK && got == 0 && z.avail_in == 0) break;  // truncated stream
    }
    inflateEnd(&z);
    // Success needs the stream's own end marker. Input that stops early, including an empty body,
    // leaves another code in rc and is reported as broken.
    return rc == Z_STREAM_END && !tooLarge;
}

// Returns a listening socket that the caller must close, or -1 with the reason in error. An empty
// host binds the wildcard address, and only the first address the resolver returns is tried.
int BindExclusively(const std::string& host, int port, int backlog, int& bound, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0 || !found) {
        error = "cannot resolve " + host + ": " + gai_strerror(rc);
        return -1;
    }
    // Non-blocking because several threads may wake for the same pending connection: the ones that
    // lose the race must get an error from accept, not hang in it. SOCK_CLOEXEC keeps the socket
    // out of programs started by exec.
    int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, found->ai_protocol);
    if (fd < 0) {
        error = std::string("cannot open a socket: ") + std::strerror(errno);
        freeaddrinfo(found);
        return -1;
    }
    // SO_REUSEADDR lets a restarted server bind past connections in TIME_WAIT;
    // unlike SO_REUSEPORT it never lets a second listener share the port.
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, backlog) != 0) {
        // The error text is taken before the cleanup calls, which may overwrite errno.
        error = std::string(std::strerror(errno));
        freeaddrinfo(found);
        close(fd);
        return -1;
    }
    freeaddrinfo(found);
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    // Asks the kernel for the port actually bound: with port 0 it picks a free one, and that
    // number is what Port() later reports.
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    bound = local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    return fd;
}

}  // namespace

struct HttpListener::State {
    std::string name;
    HttpLimits limits;
    HttpHandler handler;
    bool logRequests = true;
    MHD_Daemon* daemon = nullptr;
    int listenFd = -1;
    int port = 0;

    // Guards tracked, which the library's threads change and the reaper walks.
    std::mutex trackedMutex;
    std::unordered_map<MHD_Connection*, Tracked> tracked;
    std::thread reaper;
    // Guards stopping and pairs with reaperWake; it is separate from trackedMutex so that the
    // reaper's sleep does not involve the connection callbacks.
    std::mutex reaperMutex;
    std::condition_variable reaperWake;
    bool stopping = false;

    // The library's own messages (connection limits reached and the like), at
    // most a few a second so that a flood cannot fill the log.
    std::mutex libraryLogMutex;
    SteadyClock::time_point libraryLogWindow;
    int libraryLogLines = 0;
    int libraryLogDropped = 0;

    // The request's log line, timed now and written once the reply has been
    // sent: the log's lock and its write stay out of the client's wait.
    // The path is logged as sent, percent escapes and all: decoded, it could
    // carry a line break and a forged line after it. The query stays out (it
    // may carry a cash-out link's signature).
    void LogLine(Exchange& exchange, const std::string& method, const BackendResponse& response) const {
        std::string path = exchange.target.substr(0, exchange.target.find('?'));
        double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - exchange.start).count();
        std::ostringstream line;
        line.imbue(std::locale::classic());
        line.setf(std::ios::fixed);
        line.precision(2);
        line << "vexel-server: " << name << ' ' << method << ' ' << path << " player " << response.playerId
             << " code " << response.code << ' ' << ms << " ms";
        exchange.logLine = line.str();
    }

    static BackendResponse Refusal(int status, int code, const std::string& message) {
        BackendResponse response;
        response.status = status;
        response.code = code;
        response.body = common::MakeRefusalReply(code, message, common::Json::object(), SystemClock()).dump();
        return response;
    }

    BackendResponse BodyTooLarge() const {
        return Refusal(413, kCodeBodyTooLarge,
                       "the request body is larger than " + std::to_string(limits.maxBody >> 20) + " MB");
    }

    static MHD_Result Queue(MHD_Connection* connection, const BackendResponse& response, bool close) {
        // The library sends the body after this function has returned, when the caller's response
        // may be gone, hence the copy.
        MHD_Response* reply = MHD_create_response_from_buffer(
            response.body.size(), const_cast<char*>(response.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!reply) return MHD_NO;
        MHD_add_response_header(reply, "Content-Type", response.contentType.c_str());
        for (const auto& [header, value] : response.headers) MHD_add_response_header(reply, header.c_str(), value.c_str());
        if (close) MHD_add_response_header(reply, "Connection", "close");
        MHD_Result queued = MHD_queue_response(connection, unsigned(response.status), reply);
        // Drops only this function's reference; a queued response holds its own until it has been
        // sent. Skipping this would leak one response per request.
        MHD_destroy_response(reply);
        return queued;
    }

    // A refusal of the listener's own, before or while the body arrives: the
    // rest of the body is not read, so the connection closes after it.
    MHD_Result Refuse(MHD_Connection* connection, Exchange& exchange, const char* method,
                      const BackendResponse& response) {
        exchange.answered = true;
        MarkBodyDone(connection);
        LogLine(exchange, method, response);
        return Queue(connection, response, true);
    }

    template <typename Change>
    void Mark(MHD_Connection* connection, Change change) {
        std::lock_guard<std::mutex> lock(trackedMutex);
        auto it = tracked.find(connection);
        if (it != tracked.end()) change(it->second);
    }
    void MarkHeaders(MHD_Connection* connection) {
        Mark(connection, [](Tracked& t) {
            t.inRequest = true;
            t.bodyDone = false;
            t.headersAt = SteadyClock::now();
            t.bodyBytes = 0;
        });
    }
    void MarkBodyDone(MHD_Connection* connection) {
        Mark(connection, [](Tracked& t) { t.bodyDone = true; });
    }
    void MarkFinished(MHD_Connection* connection) {
        Mark(connection, [](Tracked& t) {
            t.inRequest = false;
            t.bodyDone = false;
            t.since = SteadyClock::now();
        });
    }

    MHD_Result Access(MHD_Connection* connection, const char* url, const char* method, const char* upload,
                      std::size_t* uploadSize, void** context) {
        auto* exchange = static_cast<Exchange*>(*context);
        if (!exchange) *context = exchange = new Exchange;
        if (!exchange->headersSeen) {
            exchange->headersSeen = true;
            MarkHeaders(connection);
            Framing framing;
            MHD_get_connection_values(connection, MHD_HEADER_KIND, &Framing::Visit, &framing);
            if (std::string problem = framing.Problem(); !problem.empty())
                return Refuse(connection, *exchange, method, Refusal(400, kCodeBadArgument, problem));
            std::string length = Header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
            std::string encoding = Lower(Header(connection, MHD_HTTP_HEADER_CONTENT_ENCODING));
            if (!length.empty() && length.size() < 20 && length.find_first_not_of("0123456789") == std::string::npos &&
                std::stoull(length) > limits.maxBody) {
                // Far too large: refused at once (the client may miss the reply
                // while it is still sending); a little too large: read to the
                // end first so the client surely sees why.
                if (std::stoull(length) > kDrainFactor * limits.maxBody)
                    return Refuse(connection, *exchange, method, BodyTooLarge());
                exchange->tooLarge = true;
            }
            if (!encoding.empty() && encoding != "identity" && encoding != "gzip" && encoding != "deflate")
                return Refuse(connection, *exchange, method,
                              Refusal(415, 1415, "the request body encoding is not accepted: send it plain, "
                                                 "gzip or deflate"));
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            std::size_t got = *uploadSize;
            Mark(connection, [got](Tracked& t) { t.bodyBytes += got; });
            exchange->received += *uploadSize;
            if (exchange->received > limits.maxBody && !exchange->tooLarge) {
                exchange->tooLarge = true;
                exchange->body = std::string();
            }
            if (!exchange->tooLarge) exchange->body.append(upload, *uploadSize);
            *uploadSize = 0;
            if (exchange->tooLarge && !exchange->answered && exchange->received > kDrainFactor * limits.maxBody)
                return Refuse(connection, *exchange, method, BodyTooLarge());
            return MHD_YES;
        }
        if (exchange->answered) return MHD_YES;
        MarkBodyDone(connection);
        if (exchange->tooLarge) {
            BackendResponse refusal = BodyTooLarge();
            LogLine(*exchange, method, refusal);
            return Queue(connection, refusal, false);
        }

        HttpRequest request;
        request.method = method;
        request.path = url;
        std::size_t question = exchange->target.find('?');
        if (question != std::string::npos) request.query = exchange->target.substr(question + 1);
        std::string encoding = Lower(Header(connection, MHD_HTTP_HEADER_CONTENT_ENCODING));
        if (encoding == "gzip" || encoding == "deflate") {
            bool tooLarge = false;
            if (!Inflate(exchange->body, encoding == "gzip", limits.maxBody, request.body, tooLarge)) {
                BackendResponse refusal = tooLarge ? BodyTooLarge()
                                                   : Refusal(400, kCodeBadArgument, "the packed request body is broken");
                LogLine(*exchange, method, refusal);
                return Queue(connection, refusal, false);
            }
        } else {
            request.body = std::move(exchange->body);
        }
        request.authorization = Header(connection, MHD_HTTP_HEADER_AUTHORIZATION);
        request.origin = Header(connection, "Origin");
        request.host = Header(connection, MHD_HTTP_HEADER_HOST);
        request.peer = PeerOf(connection);
        request.acceptEncoding = Header(connection, MHD_HTTP_HEADER_ACCEPT_ENCODING);
        request.ifNoneMatch = Header(connection, MHD_HTTP_HEADER_IF_NONE_MATCH);
        BackendResponse response;
        try {
            response = handler(request);
        } catch (const std::exception& e) {
            common::LogError("vexel-server: " + name + " " + exchange->target.substr(0, exchange->target.find('?')) +
                             " failed: " + e.what());
            response = Refusal(500, kCodeInternal, "the server could not handle the request");
        }
        if (logRequests && request.path != "/health") LogLine(*exchange, method, response);
        return Queue(connection, response, false);
    }

    void Reap() {
        std::unique_lock<std::mutex> wait(reaperMutex);
        while (!stopping) {
            reaperWake.wait_for(wait, std::chrono::milliseconds(250));
            if (stopping) break;
            auto now = SteadyClock::now();
            auto headerDeadline = now - std::chrono::seconds(limits.headerDeadlineSeconds);
            auto requestDeadline = now - std::chrono::seconds(limits.requestDeadlineSeconds);
            auto graceEnd = now - std::chrono::seconds(limits.minBodyRateGraceSeconds);
            int noHeaders = 0, noBody = 0, slowBody = 0;
            {
                std::lock_guard<std::mutex> lock(trackedMutex);
                for (auto& [connection, t] : tracked) {
                    if (t.closing || t.bodyDone) continue;
                    int* count = nullptr;
                    if (!t.inRequest) {
                        if (t.since < headerDeadline) count = &noHeaders;
                    } else if (t.since < requestDeadline) {
                        count = &noBody;
                    } else if (t.headersAt < graceEnd) {
                        double seconds = std::chrono::duration<double>(now - t.headersAt).count();
                        if (double(t.bodyBytes) < seconds * limits.minBodyBytesPerSecond) count = &slowBody;
                    }
                    if (!count) continue;
                    // The library still owns the socket (the entry goes before it
                    // closes it), so this only ends the stream; it notices and
                    // cleans up on its own thread.
                    shutdown(t.fd, SHUT_RDWR);
                    t.closing = true;
                    ++*count;
                }
            }
            auto report = [&](int closed, const std::string& why) {
                if (closed > 0)
                    common::LogWarning("vexel-server: " + name + ": closed " + std::to_string(closed) +
                                       " connections that " + why);
            };
            report(noHeaders, "sent no complete request headers within " +
                                  std::to_string(limits.headerDeadlineSeconds) + " s");
            report(noBody, "sent no complete request within " + std::to_string(limits.requestDeadlineSeconds) + " s");
            report(slowBody, "sent their request body slower than " + std::to_string(limits.minBodyBytesPerSecond) +
                                 " bytes a second");
        }
    }

    // Writes the first five messages of a window and counts the others. If eight arrive within a
    // second, five are written, and the next message after the window reports the three left out
    // before its own line. Without a later message that count stays unreported.
    void LibraryLog(const char* format, va_list args) {
        char text[512];
        // Longer messages are cut to 511 characters, and the text is terminated either way.
        vsnprintf(text, sizeof text, format, args);
        std::string line = text;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::lock_guard<std::mutex> lock(libraryLogMutex);
        auto now = SteadyClock::now();
        if (now - libraryLogWindow > std::chrono::seconds(1)) {
            if (libraryLogDropped > 0)
                common::LogWarning("vexel-server: " + name + ": " + std::to_string(libraryLogDropped) +
                                   " more connection messages left out");
            libraryLogWindow = now;
            libraryLogLines = 0;
            libraryLogDropped = 0;
        }
        if (++libraryLogLines > 5) {
            ++libraryLogDropped;
            return;
        }
        common::LogWarning("vexel-server: " + name + ": " + line);
    }
};

namespace {

// Runs when the request line has been read, before the headers are parsed. The returned pointer
// becomes the context of the later callbacks, and the Exchange's start time is taken here, so the
// logged duration includes receiving the body.
void* OnRequestLine(void* cls, const char* uri, MHD_Connection*) {
    (void)cls;
    auto* exchange = new Exchange;
    exchange->target = uri ? uri : "";
    return exchange;
}

MHD_Result OnAccess(void* cls, MHD_Connection* connection, const char* url, const char* method,
                    const char*, const char* upload, std::size_t* uploadSize, void** context) {
    return static_cast<HttpListener::State*>(cls)->Access(connection, url, method, upload, uploadSize, context);
}

void OnCompleted(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode) {
    auto* exchange = static_cast<Exchange*>(*context);
    if (exchange && !exchange->logLine.empty()) common::LogInfo(exchange->logLine);
    delete exchange;
    *context = nullptr;
    static_cast<HttpListener::State*>(cls)->MarkFinished(connection);
}

void OnConnection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    auto* state = static_cast<HttpListener::State*>(cls);
    std::lock_guard<std::mutex> lock(state->trackedMutex);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        Tracked t;
        t.fd = info ? info->connect_fd : -1;
        t.since = SteadyClock::now();
        if (t.fd >= 0) {
            // Turns off Nagle's algorithm, so a small reply is not held back waiting for the
            // client to acknowledge earlier data.
            int one = 1;
            setsockopt(t.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        state->tracked[connection] = t;
    } else {
        // The entry must go before the library closes the socket, because the reaper acts on any
        // descriptor it finds in the table.
        state->tracked.erase(connection);
    }
}

void OnLibraryMessage(void* cls, const char* format, va_list args) {
    static_cast<HttpListener::State*>(cls)->LibraryLog(format, args);
}

}  // namespace

HttpListener::HttpListener() = default;
HttpListener::~HttpListener() { Stop(); }

// Returns false with the reason in error and leaves the listener stopped if binding or starting
// fails. The state is stored in state_ only after both have succeeded.
bool HttpListener::Start(const std::string& name, const std::string& host, int port, const HttpLimits& limits,
                         HttpHandler handler, bool logRequests, std::string& error) {
    // An earlier run is ended first, which frees its port for the new one.
    Stop();
    auto state = std::make_unique<State>();
    state->name = name;
    state->limits = limits;
    state->handler = std::move(handler);
    state->logRequests = logRequests;
    std::string why;
    state->listenFd = BindExclusively(host, port, limits.backlog, state->port, why);
    if (state->listenFd < 0) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + why;
        return false;
    }
    State* s = state.get();
    // MHD_USE_ITC gives the library a channel for waking its threads, which MHD_quiesce_daemon in
    // Stop depends on while they are running.
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG | MHD_USE_ITC;
    // The options are a C variadic list, so each value must have exactly the type the library
    // reads; hence the casts. The logger comes first so that it also receives messages about the
    // later options. Threads and idle timeout are raised to at least 1, since a timeout of 0 would
    // mean none at all. The port argument is 0 because the listening socket is supplied
    // ready-made.
    s->daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &OnAccess, s,
        MHD_OPTION_EXTERNAL_LOGGER, &OnLibraryMessage, s,
        MHD_OPTION_LISTEN_SOCKET, MHD_socket(s->listenFd),
        MHD_OPTION_THREAD_POOL_SIZE, unsigned(std::max(1, limits.threads)),
        MHD_OPTION_CONNECTION_LIMIT, limits.maxConnections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.perAddressConnections,
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(std::max(1, limits.idleTimeoutSeconds)),
        MHD_OPTION_URI_LOG_CALLBACK, &OnRequestLine, s,
        MHD_OPTION_NOTIFY_COMPLETED, &OnCompleted, s,
        MHD_OPTION_NOTIFY_CONNECTION, &OnConnection, s,
        MHD_OPTION_END);
    if (!s->daemon) {
        close(s->listenFd);
        error = "cannot start the HTTP listener on " + host + ":" + std::to_string(port);
        return false;
    }
    // Started only once the daemon runs, so the failure returns above never destroy a State with a
    // joinable thread, which would terminate the process.
    s->reaper = std::thread([s] { s->Reap(); });
    state_ = std::move(state);
    return true;
}

// Does nothing when already stopped. The order matters: the reaper ends first, then new
// connections cease, then the library's threads finish, and only then is the State they use
// released. It must not be called from the handler, since it waits for the thread running it.
void HttpListener::Stop() {
    if (!state_) return;
    {
        std::lock_guard<std::mutex> lock(state_->reaperMutex);
        // Set under the mutex so that the reaper cannot miss the wake-up between testing the flag
        // and going to sleep.
        state_->stopping = true;
    }
    state_->reaperWake.notify_all();
    if (state_->reaper.joinable()) state_->reaper.join();
    // Stops accepting and hands the listening socket back; from then on the library no longer
    // closes it, so it is closed here after the daemon has ended.
    MHD_socket fd = MHD_quiesce_daemon(state_->daemon);
    MHD_stop_daemon(state_->daemon);
    if (fd != MHD_INVALID_SOCKET) close(fd);
    state_.reset();
}

// Gives the port really bound, also when Start was asked for port 0, and 0 while stopped.
int HttpListener::Port() const { return state_ ? state_->port : 0; }

}  // namespace server
