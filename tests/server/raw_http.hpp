// Bytes on a loopback socket, for requests no HTTP client library would make:
// bodies in pieces, slow headers, bodies of a size the headers do not say.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

namespace servertest {

class RawConnection {
public:
    // `from` picks the loopback address to connect from (any of 127/8).
    explicit RawConnection(int port, const char* from = nullptr) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from, &local.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) Close();
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(std::uint16_t(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) Close();
    }
    ~RawConnection() { Close(); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Open() const { return fd_ >= 0; }

    // False once the server has closed or reset the connection.
    bool Send(std::string_view bytes) {
        while (fd_ >= 0 && !bytes.empty()) {
            ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(std::size_t(sent));
        }
        return fd_ >= 0;
    }

    // Everything the server sends until it closes, or until `timeout` passes.
    std::string ReadAll(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        std::string out;
        auto end = std::chrono::steady_clock::now() + timeout;
        while (fd_ >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0) break;
            char buffer[65536];
            ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            out.append(buffer, std::size_t(got));
        }
        return out;
    }

    // True when the server closed the connection within `timeout`.
    bool ClosedWithin(std::chrono::milliseconds timeout) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, int(timeout.count())) <= 0) return false;
        char c;
        return ::recv(fd_, &c, 1, MSG_PEEK) <= 0;
    }

    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct RawReply {
    int status = 0;
    std::string headers;
    std::string body;
};

inline RawReply ParseRawReply(const std::string& text) {
    RawReply reply;
    std::size_t end = text.find("\r\n\r\n");
    if (text.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return reply;
    reply.status = std::atoi(text.c_str() + 9);
    reply.headers = text.substr(0, end);
    reply.body = text.substr(end + 4);
    return reply;
}

}  // namespace servertest
