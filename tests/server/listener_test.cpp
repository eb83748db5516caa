// The listeners against real sockets on loopback: exclusive ports, slow and
// greedy clients cut off without holding up anyone else.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "backend_client.hpp"
#include "raw_http.hpp"

namespace {

using servertest::BackendClient;
using servertest::RawConnection;
using servertest::RunningServer;
using namespace std::chrono_literals;

// A port of 0 lets the system choose a free one, which GamePort and GeneralPort then report.
server::ServerOptions Options(int gamePort, int generalPort) {
    server::ServerOptions options;
    options.signingKey = servertest::kKey;
    options.tokenSecret = "test-token-secret-0123456789abcdef";
    options.gamePort = gamePort;
    options.generalPort = generalPort;
    options.threadsPerListener = 2;
    options.logRequests = false;
    return options;
}

bool HealthAnswers(int port) {
    BackendClient client(port);
    return client.GetRaw("/health").text == "ok";
}

// A start that fails has to name the listener whose port was taken and say that it is in use.
TEST(Listeners, APortInUseIsAClearStartUpError) {
    RunningServer first;
    ASSERT_TRUE(first.started) << first.startError;

    // A second server on the first one's ports, then one given one port for both listeners.
    const struct {
        const char* what;
        int game, general;
        const char* names;
    } cases[] = {
        {"game port taken", first.backend.GamePort(), 0, "game backend"},
        {"general port taken", 0, first.backend.GeneralPort(), "general backend"},
    };
    // The other port is 0 in each case, so only the taken one can make the start fail.
    for (const auto& c : cases) {
        server::ReferenceServer second;
        std::string error;
        EXPECT_FALSE(second.Start(Options(c.game, c.general), error)) << c.what;
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
        EXPECT_NE(error.find("in use"), std::string::npos) << error;
    }
    // The failed starts must not have disturbed the server that holds the ports.
    EXPECT_TRUE(HealthAnswers(first.backend.GamePort()));

    int freePort = 0;
    {
        // Finds a port that is free at the moment. The inner scope ends the probe before the port
        // is asked for again, and the test relies on that to release it.
        server::ReferenceServer probe;
        std::string error;
        ASSERT_TRUE(probe.Start(Options(0, 0), error)) << error;
        freePort = probe.GamePort();
    }
    server::ReferenceServer both;
    std::string error;
    EXPECT_FALSE(both.Start(Options(freePort, freePort), error));
    // The error has to name the general backend: the game listener already holds the port when the
    // general one asks for it.
    EXPECT_NE(error.find("general backend"), std::string::npos) << error;
}

TEST(Listeners, SlowHeadersAreCutOffAtTheDeadlineWhileOthersAreServed) {
    server::HttpLimits limits;
    // The deadline covers the headers as a whole. Clients below send a line every 200 ms or so,
    // which a timeout restarted by each line would never catch.
    limits.headerDeadlineSeconds = 1;
    RunningServer server(std::nullopt, 2, limits);
    ASSERT_TRUE(server.started) << server.startError;
    const int port = server.backend.GamePort();

    // Far more trickling clients than the listener has threads.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 200; ++i) {
        std::string from = "127.0.1." + std::to_string(1 + i % 200);
        slow.push_back(std::make_unique<RawConnection>(port, from.c_str()));
        ASSERT_TRUE(slow.back()->Open());
        // The blank line that ends the headers is never sent, so these requests stay unfinished.
        slow.back()->Send("POST /api/config/get HTTP/1.1\r\nHost: x\r\n");
    }
    for (int step = 0; step < 4; ++step) {
        for (auto& c : slow) c->Send("X-Slow: 1\r\n");
        // Asked while all 200 requests are still pending. If each of them held a thread, no thread
        // would be left to answer.
        EXPECT_TRUE(HealthAnswers(port)) << "step " << step;
        std::this_thread::sleep_for(200ms);
    }
    int closed = 0;
    for (auto& c : slow) closed += c->ClosedWithin(3000ms) ? 1 : 0;
    EXPECT_EQ(closed, 200);

    // An idle kept-alive connection is also closed once it sends nothing more.
    RawConnection idle(port);
    // HTTP/1.1 keeps a connection open unless told otherwise, so after the reply it is up to the
    // server to close this one.
    idle.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_NE(idle.ReadAll(300ms).find("200 OK"), std::string::npos);
    EXPECT_TRUE(idle.ClosedWithin(3000ms));
}

TEST(Listeners, OneAddressGetsOnlyItsShareOfConnections) {
    server::HttpLimits limits;
    limits.perAddressConnections = 3;
    RunningServer server(std::nullopt, 2, limits);
    ASSERT_TRUE(server.started) << server.startError;
    const int port = server.backend.GamePort();

    // Keeping the connections in the vector keeps them open. Each reply is read before the next
    // one connects, so all three are known to be served when the fourth arrives.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(port, "127.0.2.1"));
        held.back()->Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_NE(held.back()->ReadAll(300ms).find("200 OK"), std::string::npos);
    }
    RawConnection extra(port, "127.0.2.1");
    extra.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    // The fourth connection from the address may be closed or left waiting; the test asks only
    // that it gets no 200.
    EXPECT_EQ(extra.ReadAll(1000ms).find("200 OK"), std::string::npos);

    // A different address is served while the three are still held, so the limit counts per
    // address and not for the whole listener.
    RawConnection other(port, "127.0.2.2");
    other.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_NE(other.ReadAll(1000ms).find("200 OK"), std::string::npos);
}

}  // namespace
