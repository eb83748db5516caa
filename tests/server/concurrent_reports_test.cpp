// Reward reports arriving at once on many connections: requests are committed
// in groups, and a report must still be credited exactly once per player.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "backend_client.hpp"

namespace {

using common::Json;
using servertest::BackendClient;
using servertest::RunningServer;

// Worth 90 chips when credited. The guid is what tells one report from another, so callers choose
// it with care.
Json Shot(int guid) {
    return {{"guid", guid}, {"origin", 1}, {"bubble_num", 3}, {"free_turntable", 0},
            {"rewards", Json::array({{{"type", 2}, {"amount", "90"}, {"fixed_num", 0}, {"level", 0}}})}};
}

TEST(ConcurrentReports, TheSameReportFromManyConnectionsIsCreditedOnceAndEveryOtherOneIsKept) {
    constexpr int kConnections = 16;
    // 18 threads for 16 connections plus the login client, so no reporting connection has to wait
    // for a free one.
    RunningServer server(std::nullopt, kConnections + 2);
    ASSERT_TRUE(server.started) << server.startError;
    BackendClient login(server.backend.GamePort());
    auto guest = login.Post("/api/user/guest", {{"timestamp", "1800000000"}, {"udid", "device-1"}, {"version", "3"}});
    std::string token = guest.body["data"]["authorization"];
    ASSERT_FALSE(token.empty()) << guest.text;

    // A starting gate: each thread builds its client first and then spins until go is set, which
    // brings the requests close together.
    std::atomic<bool> go{false};
    std::atomic<int> confirmed{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kConnections; ++c) {
        // c is copied because the loop changes it while the threads start. What is captured by
        // reference lives until the joins below.
        threads.emplace_back([&, c] {
            BackendClient client(server.backend.GamePort());
            while (!go.load()) std::this_thread::yield();
            // Every connection resends report 1 and adds one report of its own.
            Json reports = Json::array({Shot(1), Shot(100 + c)});
            // Report 1 must be confirmed to all 16 senders, though one of them alone gets it
            // credited.
            auto reply = client.Post("/api/reward/handle", {{"rewards", reports.dump()}}, token);
            if (reply.body["code"] == 0 && reply.body["data"]["success_guid"] == Json::array({1, 100 + c}))
                ++confirmed;
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(confirmed.load(), kConnections);

    auto balance = login.Post("/api/user/auto_login", {{"timestamp", "1800000000"}, {"udid", "device-1"}, {"version", "3"}}, token);
    // 16 separate reports and the shared one make 17, so 17 * 90 = 1530 chips.
    EXPECT_EQ(balance.body["data"]["balance"]["chips"], 90 * (kConnections + 1)) << balance.text;
    // The highest guid handled, 100 + 15 = 115, whatever order the reports arrived in.
    EXPECT_EQ(balance.body["data"]["guid"], 100 + kConnections - 1);
}

}  // namespace
