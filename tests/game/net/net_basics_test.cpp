// The server link's plain parts: the request table, the outcome record, the
// dealer registry, the digests and the pending-report store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/test_folder.hpp"
#include "common/paths.hpp"
#include "net/inner_message_center.hpp"
#include "net/qz_request_msg.hpp"
#include "net/qz_tools.hpp"
#include "net/reporter.hpp"
#include "net/request_url.hpp"
#include "support/file_dealer.hpp"

namespace {

using common::Json;
using net::RequestMethod;
using net::RequestUrl;

TEST(RequestUrlTable, KindsMapToTheirPathsAndUnlistedValuesToNothing) {
    struct Case {
        int value;
        const char* path;
        RequestMethod method;
        bool stored;
    };
    // The kinds are written as plain numbers, so renumbering the enum fails here even if its names
    // stay the same. Kind 100 does have a route, only with an empty path, which is not the same as
    // having no route.
    const Case cases[] = {
        {1, "/api/upgrade/check", RequestMethod::Get, false},
        {2, "/api/user/guest", RequestMethod::Post, false},
        {3, "/api/user/auto_login", RequestMethod::Post, true},
        {7, "/api/config/get", RequestMethod::Post, true},
        {10, "/api/withdraw/verify", RequestMethod::Page, true},
        {14, "/api/withdraw/history", RequestMethod::Post, true},
        {16, "/api/reward/login_handle", RequestMethod::Post, true},
        {100, "", RequestMethod::General, false},
    };
    for (const auto& c : cases) {
        const auto* route = net::FindRequestRoute(static_cast<RequestUrl>(c.value));
        // The assertion must be a fatal one, because the next lines read through the pointer.
        ASSERT_NE(route, nullptr) << c.value;
        EXPECT_STREQ(route->path, c.path);
        EXPECT_EQ(route->method, c.method) << c.value;
        EXPECT_EQ(route->storedAuthorization, c.stored) << c.value;
    }
    // These values lie before, between and after the listed kinds. The lookup has to return null
    // for them rather than a neighbouring or default route, so callers must check the result.
    for (int unlisted : {0, 6, 9, 11, 12, 17, 99, 102})
        EXPECT_EQ(net::FindRequestRoute(static_cast<RequestUrl>(unlisted)), nullptr) << unlisted;
    EXPECT_EQ(net::UnusedRequestPaths().size(), 5u);
}

TEST(QzRequestMsg, ToStringGivesThreeLinesAndHidesTheAuthorization) {
    net::QzRequestMsg msg(RequestUrl::guestLogin);
    msg.code = 0;
    // The authorization appears at the top level and again inside a nested object, so hiding only
    // the outer one would fail.
    msg.data = Json::parse(R"({"user_id":"7","authorization":"tok-secret","nested":{"authorization":"x"}})");
    const std::string text = msg.ToString();
    // The exact text also fixes the key order: user_id stays ahead of authorization as in the
    // input, where sorted keys would swap them. Each of the three lines ends in a newline, and the
    // empty message still leaves the space after its colon.
    EXPECT_EQ(text, "code : 0\nmessage : \ndata : {\"user_id\":\"7\",\"authorization\":\"(hidden)\","
                    "\"nested\":{\"authorization\":\"(hidden)\"}}\n");
    // The comparison above doesn't end the test when it fails, so this reports separately whether
    // the token itself leaked into the text.
    EXPECT_EQ(text.find("tok-secret"), std::string::npos);
}

TEST(QzTools, DigestsAreUpperCaseHex) {
    // The comparison is exact, so lower-case hex would fail even with the right digest.
    EXPECT_EQ(net::QzTools::Sha1("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(net::QzTools::Md5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(net::QzTools::Md5("The quick brown fox jumps over the lazy dog"), "9E107D9D372BB6826BD81D3542A419D6");
    // The arguments are given as b, a and come out sorted by key, joined by an ampersand with none
    // at the end.
    EXPECT_EQ(net::QzTools::AppendAllArgs({{"b", "2"}, {"a", "1"}}), "a=1&b=2");
    EXPECT_EQ(net::QzTools::AppendAllArgs({}), "");
}

// Each call adds one entry of name, type number and dumped data, so dealer a receiving Balance
// with 5 logs "a:0:5". All dealers share one log through a plain pointer, which keeps their
// relative order visible but means the log must outlive them.
struct RecordingDealer : common::IInnerMsgDealer {
    std::vector<std::string>* log;
    std::string name;
    RecordingDealer(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void DealMsg(const common::InnerMsg& msg) override {
        log->push_back(name + ":" + std::to_string(static_cast<int>(msg.msgType)) + ":" + msg.data.dump());
    }
};

TEST(InnerMessageRegistry, DealersRunInRegistrationOrderAndTwiceWhenRegisteredTwice) {
    using net::InnerMessageCenter;
    using T = common::InnerMessageType;
    // The registry is static, so dealers left by another test would add to the counts here.
    InnerMessageCenter::ClearDealersForTests();
    std::vector<std::string> log;
    RecordingDealer a(&log, "a"), b(&log, "b");
    InnerMessageCenter::RegisterInnerMsgDealer(T::Balance, &a);
    InnerMessageCenter::RegisterInnerMsgDealer(T::Balance, &b);
    InnerMessageCenter::RegisterInnerMsgDealer(T::Balance, &a);
    common::InnerMsg msg(Json(5));
    msg.msgType = T::Balance;
    InnerMessageCenter::DealMsg(msg);
    EXPECT_EQ(log, (std::vector<std::string>{"a:0:5", "b:0:5", "a:0:5"}));

    log.clear();
    // Only the first of a's two registrations goes: a, b, a becomes b, a. A dealer registered
    // twice therefore has to be unregistered twice.
    InnerMessageCenter::UnregisterInnerMsgDealer(T::Balance, &a);
    InnerMessageCenter::DealMsg(msg);
    EXPECT_EQ(log, (std::vector<std::string>{"b:0:5", "a:0:5"}));

    log.clear();
    msg.msgType = T::Fruit;  // nobody listens: dropped
    InnerMessageCenter::DealMsg(msg);
    // Unregistering a dealer from a type it was never registered for must be harmless.
    InnerMessageCenter::UnregisterInnerMsgDealer(T::Fruit, &a);
    EXPECT_TRUE(log.empty());
    // The registry holds the addresses of a and b, which are locals, so it has to be emptied
    // before they go out of scope.
    InnerMessageCenter::ClearDealersForTests();
}

class ReporterTest : public ::testing::Test {
protected:
    // The store is static and outlives each test. The data folder must be set before loading,
    // because loading replaces the pending reports with what that folder holds, here nothing. The
    // id counter is then set back to 0 so that expected ids don't depend on earlier tests.
    void SetUp() override {
        m_dir = testing_support::FreshTestFolder("vexel-reports").string();
        common::Paths::SetDataDir(m_dir);
        net::Reporter::LoadReportFile();
        net::Reporter::SetReportID(0);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Only the guid and the bubble count vary, so two reports with the same guid can still be told
    // apart by bubble_num. free_turntable is left at its default, which shows up as 0 in the saved
    // form.
    static net::ReportArg Report(int guid, int bubbles) {
        net::ReportArg arg;
        arg.guid = guid;
        arg.origin = 1;
        arg.bubble_num = bubbles;
        arg.rewards = Json::parse(R"([{"type":2,"amount":"30","fixed_num":0,"level":0}])");
        return arg;
    }
    std::string m_dir;
};

TEST_F(ReporterTest, SurvivesARestartInOrderAndKeepsTheFirstOfADuplicateGuid) {
    net::Reporter::AddReportArg(Report(12, 5));
    net::Reporter::AddReportArg(Report(3, 4));
    net::Reporter::AddReportArg(Report(12, 99));  // ignored
    ASSERT_TRUE(net::Reporter::SaveReportFile());

    net::Reporter::Clear();
    EXPECT_EQ(net::Reporter::Count(), 0u);
    EXPECT_EQ(Json::parse(support::FileDealer::LoadFile("Reports.txt")), Json::object());

    net::Reporter::AddReportArg(Report(12, 5));
    net::Reporter::AddReportArg(Report(3, 4));
    net::Reporter::SaveReportFile();
    net::Reporter::LoadReportFile();
    const Json list = net::Reporter::ReportList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].dump(),
              R"({"guid":12,"origin":1,"bubble_num":5,"free_turntable":0,"rewards":[{"type":2,"amount":"30","fixed_num":0,"level":0}]})");
    EXPECT_EQ(list[1]["guid"], 3);
    EXPECT_EQ(net::Reporter::ReportList(1).size(), 1u);
    // New ids never collide with what is still pending from an earlier run.
    EXPECT_EQ(net::Reporter::NextReportID(), 13);
    net::Reporter::SetReportID(40);
    EXPECT_EQ(net::Reporter::NextReportID(), 41);

    // Ids stay inside their range whatever the login or the file says.
    net::Reporter::SetReportID(2147483647);
    EXPECT_EQ(net::Reporter::ReportID(), net::Reporter::kMaxReportID);
    EXPECT_EQ(net::Reporter::NextReportID(), net::Reporter::kMaxReportID);
    net::Reporter::SetReportID(-5);
    net::Reporter::AddReportArg(Report(2147483647, 1));  // a damaged file's guid
    EXPECT_EQ(net::Reporter::NextReportID(), 13);
}

TEST_F(ReporterTest, ABadEntryStopsLoadingButKeepsWhatCameBefore) {
    // Entry 1 has its guid as text and is still accepted as number 1. Entry 2 has text that is no
    // number as its origin, so loading ends there and entry 3 is not taken, which leaves a count
    // of 1.
    support::FileDealer::Save(
        R"({"1":{"guid":"1","origin":1,"bubble_num":2,"free_turntable":0,"rewards":[]},)"
        R"("2":{"guid":2,"origin":"x","bubble_num":2,"free_turntable":0},"3":{"guid":3,"origin":1,"bubble_num":0,"free_turntable":0}})",
        "Reports.txt");
    net::Reporter::LoadReportFile();
    EXPECT_EQ(net::Reporter::Count(), 1u);
    EXPECT_TRUE(net::Reporter::Contains(1));

    // This is valid JSON but an array instead of an object. It must leave the store empty,
    // dropping the report loaded just before.
    support::FileDealer::Save("[1,2]", "Reports.txt");
    net::Reporter::LoadReportFile();
    EXPECT_EQ(net::Reporter::Count(), 0u);

    // A missing file means no pending reports and must not raise an error.
    std::filesystem::remove(m_dir + "/Reports.txt");
    net::Reporter::LoadReportFile();
    EXPECT_EQ(net::Reporter::Count(), 0u);
}

TEST_F(ReporterTest, RemovesByGuidTextRecordAndList) {
    for (int g : {1, 2, 3, 4}) net::Reporter::AddReportArg(Report(g, 0));
    net::Reporter::RemoveReportArg("2");
    net::Reporter::RemoveReportArg(Report(9, 0));  // not there
    // Of guids 1 to 4, the text form has removed 2, the unknown 9 has changed nothing, and the
    // list takes 1 and 4, so only 3 remains.
    net::Reporter::RemoveReportArgsByList({1, 4});
    ASSERT_EQ(net::Reporter::Count(), 1u);
    EXPECT_TRUE(net::Reporter::Contains(3));
}

}  // namespace
