#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "common/event.hpp"
#include "common/log.hpp"
#include "common/random.hpp"

using namespace common;

TEST(Random, SameSeedSameDrawsAndBoundsHold) {
    Random::Seed(7);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(Random::Range(1, 7));
    Random::Seed(7);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(1, 7), first[i]);

    // Collects the distinct integers drawn. With 2000 draws from 1, 2 and 3, a missing value
    // points to a wrong range, not to chance.
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 4);  // upper bound excluded
        seen.insert(v);
        const float f = Random::Range(0.5f, 1.0f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(seen.size(), 3u);
    // An empty range returns its lower bound, although the upper bound is otherwise excluded.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(Event, ListenersRunInOrderAndMayUnsubscribeThemselves) {
    Event<int> ev;
    std::vector<std::string> calls;
    // Declared before the listener, which captures it by reference and reads it only when called,
    // after Subscribe has stored the handle. Removing b during ev(1) must not make c miss that
    // call.
    EventHandle second = 0;
    ev.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    second = ev.Subscribe([&](int v) {
        calls.push_back("b" + std::to_string(v));
        ev.Unsubscribe(second);
    });
    ev.Subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
    ev(1);
    ev(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2"}));
}

TEST(Log, LevelsFilterAndMultiByteTextPassesWhole) {
    std::vector<std::pair<LogLevel, std::string>> seen;
    const int id = Log::AddSink([&](LogLevel l, std::string_view m) { seen.emplace_back(l, m); });
    Log::SetStderr(false);
    Log::SetMinLevel(LogLevel::Warning);
    LogInfo("dropped");
    LogWarning("奖励上传成功");
    LogError("boom");
    // Settings are restored and the sink removed before the first ASSERT, which would leave the
    // test early. The sink also refers to the local vector, so it must not outlive this function.
    Log::SetMinLevel(LogLevel::Info);
    Log::SetStderr(true);
    Log::RemoveSink(id);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].second, "奖励上传成功");
    EXPECT_EQ(seen[1].first, LogLevel::Error);
}

TEST(Log, FileLinesCarryTimeLevelAndTheWholeUtf8Text) {
    const std::string path = "/tmp/vexel-log-test-" + std::to_string(::getpid()) + ".log";
    std::remove(path.c_str());
    ASSERT_TRUE(Log::SetFile(path));
    Log::SetStderr(false);
    LogInfo("ApplicationScene--------进入前台 2026-12-23");
    LogError("第二行");
    Log::SetStderr(true);
    Log::CloseFile();
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    std::remove(path.c_str());
    // The time takes 24 bytes ahead of the level. size() counts bytes, so a multi-byte character
    // cut short would change the length.
    EXPECT_EQ(first.size(), 24 + std::string(" [info] ApplicationScene--------进入前台 2026-12-23").size());
    EXPECT_EQ(first.substr(24), " [info] ApplicationScene--------进入前台 2026-12-23");
    EXPECT_EQ(first[10], 'T');
    EXPECT_EQ(second.substr(24), " [error] 第二行");
}

TEST(Log, OutsideTextCannotBreakOrForgeALine) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"plain ascii {\"a\":\"b\\\"c\"}\tend", "plain ascii {\"a\":\"b\\\"c\"}\tend"},
        {"奖励上传成功 ok", "奖励上传成功 ok"},
        {"/x\n2027-01-01T00:00:00.000Z [info] withdrawal queued\n",
         "/x\\n2027-01-01T00:00:00.000Z [info] withdrawal queued\\n"},
        {"a\rb\x1b[2Jc\x7f", "a\\rb\\x1b[2Jc\\x7f"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"bad \xff\xfe utf8", "bad \\xff\\xfe utf8"},
        {"cut \xe5\xa5", "cut \\xe5\\xa5"},                // a character cut short
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"c1 \xc2\x9b" "31m", "c1 \\u009b31m"},
        {"four \xf0\x9f\x8e\x88", "four \xf0\x9f\x8e\x88"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeForLog(c.in), c.out) << c.in;

    std::vector<std::string> seen;
    const int id = Log::AddSink([&](LogLevel, std::string_view m) { seen.emplace_back(m); });
    Log::SetStderr(false);
    LogInfo("request /x\n2027-01-01T00:00:00.000Z [info] forged");
    Log::SetStderr(true);
    Log::RemoveSink(id);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].find('\n'), std::string::npos);
}
