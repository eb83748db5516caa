// The HTTP layer's bounds against a real server on loopback: request bodies
// are bounded after decoding whatever their encoding, a body up to the
// documented 1 MB is taken, every refusal is the JSON envelope.
#include <gtest/gtest.h>
#include <zlib.h>

#include "backend_client.hpp"
#include "raw_http.hpp"

namespace {

using common::Json;
using servertest::RawConnection;
using servertest::RunningServer;

// 1,048,576 bytes, the 1 MB that the refusal's message has to name.
constexpr std::size_t kLimit = 1 << 20;

// An unsigned form of `size` bytes: the game backend answers 1001.
std::string Form(std::size_t size) {
    // The prefix takes 14 bytes, so Form(40000) adds 39,986 letters. A size below 14 must not be
    // asked for, since the unsigned subtraction would wrap.
    std::string form = "version=3&pad=";
    form.append(size - form.size(), 'a');
    return form;
}

// Compresses the whole text in one call. Window bits of 31 are 15 plus 16, which asks zlib for a
// gzip wrapper; plain 15 gives the zlib wrapper that HTTP calls deflate.
std::string Packed(const std::string& text, bool gzip) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, gzip ? 31 : 15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single deflate with Z_FINISH has room to
    // finish. The string is cut to the bytes really written afterwards.
    std::string out(deflateBound(&z, uLong(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Frames a body for chunked transfer: each piece follows its length in hex, and a zero length ends
// the body. "abcde" in pieces of 2 goes out with the lengths 2, 2, 1 and 0. The piece must be
// above zero or the loop never advances.
std::string Chunked(const std::string& body, std::size_t piece) {
    std::string out;
    char size[32];
    for (std::size_t at = 0; at < body.size(); at += piece) {
        std::size_t n = std::min(piece, body.size() - at);
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size + body.substr(at, n) + "\r\n";
    }
    return out + "0\r\n\r\n";
}

struct Sent {
    const char* what;
    std::string headers;  // beyond the request line and Host
    std::string body;
    int status;           // 413, or 200 for a body that was taken
};

// Sends one request on a fresh connection. Connection: close asks the server to hang up after its
// answer, so the end of the stream marks the end of the reply.
servertest::RawReply Exchange(int port, const std::string& path, const Sent& c) {
    RawConnection connection(port);
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\n" + c.headers + "\r\n";
    connection.Send(request);
    connection.Send(c.body);
    return servertest::ParseRawReply(connection.ReadAll());
}

TEST(HttpLimits, BodiesAreBoundedAfterDecodingAndRefusedWithTheEnvelope) {
    RunningServer server;
    ASSERT_TRUE(server.started) << server.startError;
    // 1,047,576 bytes, a little below the limit, and 1,048,577, a single byte above it.
    const std::string taken = Form(kLimit - 1000), over = Form(kLimit + 1);
    const std::string bomb = Form(64 * kLimit);  // 64 MB of form, about 64 KB packed
    // Counts the bytes as sent. For a packed body that is the small compressed size, far below the
    // limit, so the 413 for a bomb can come only from counting what it unpacks to.
    auto length = [](const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n"; };
    const std::string gzBomb = Packed(bomb, true), zBomb = Packed(bomb, false), gzTaken = Packed(taken, true);
    const Sent cases[] = {
        {"plain, under 1 MB", length(taken), taken, 200},
        {"plain, 40 KB (the old form limit was 8 KB)", length(Form(40000)), Form(40000), 200},
        {"plain, over 1 MB", length(over), over, 413},
        {"chunked, under 1 MB", "Transfer-Encoding: chunked\r\n", Chunked(taken, 65536), 200},
        {"chunked, over 1 MB", "Transfer-Encoding: chunked\r\n", Chunked(Form(3 * kLimit), 65536), 413},
        {"gzip, under 1 MB unpacked", "Content-Encoding: gzip\r\n" + length(gzTaken), gzTaken, 200},
        {"gzip, 64 MB unpacked", "Content-Encoding: gzip\r\n" + length(gzBomb), gzBomb, 413},
        {"deflate, 64 MB unpacked", "Content-Encoding: deflate\r\n" + length(zBomb), zBomb, 413},
        {"gzip and chunked, 64 MB unpacked", "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
         Chunked(gzBomb, 4096), 413},
    };
    // Both listeners get the same cases, so the limit can't hold on one and be missing on the
    // other.
    for (int port : {server.backend.GamePort(), server.backend.GeneralPort()}) {
        for (const Sent& c : cases) {
            auto reply = Exchange(port, port == server.backend.GamePort() ? "/api/config/get" : "/api/login", c);
            EXPECT_EQ(reply.status, c.status) << c.what << " on " << port;
            Json body;
            // Taken or refused, the reply has to parse as JSON; an HTML or empty error page fails
            // here.
            ASSERT_TRUE(common::TryParseJson(reply.body, body)) << c.what << ": " << reply.body.substr(0, 200);
            if (c.status == 413) {
                EXPECT_EQ(body["code"], 1413) << c.what;
                EXPECT_NE(body["message"].get<std::string>().find("1 MB"), std::string::npos) << c.what;
            } else if (port == server.backend.GamePort()) {
                EXPECT_EQ(body["code"], 1001) << c.what << ": read and checked, not refused for its size";
            }
        }
    }
}

}  // namespace
