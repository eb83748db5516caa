/*
 * Checks the command numbers, the registry that passes commands to handlers, and the typed reading
 * of command arguments. A call hands its arguments to the handlers registered for that command, in
 * order, and tells an observer about the command. A read that does not fit returns false and logs
 * an error with the command and the position, so a handler can give up without throwing.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/log.hpp"
#include "ui/ui_args.hpp"
#include "ui/ui_command_registry.hpp"
#include "ui/ui_commands.hpp"

using namespace ui;

namespace {
enum class Kind { none = 0, money = 1, chip = 2 };

// The registry is static and the handlers hold references to a test's locals, so it is emptied on
// both sides of each test.
struct Registry : ::testing::Test {
    void SetUp() override { UICommandRegistry::Clear(); }
    void TearDown() override { UICommandRegistry::Clear(); }
};
}  // namespace

TEST(UICommands, FortyThreeNumberedCommandsWithNames) {
    std::set<int> numbers;
    for (auto c : kAllUICommands) {
        // The set drops duplicates, so two commands that share a number would bring the size below
        // 43. It is also sorted, which makes its ends the smallest and the largest number.
        numbers.insert(static_cast<int>(c));
        EXPECT_FALSE(UICommandName(c).empty()) << static_cast<int>(c);
    }
    EXPECT_EQ(numbers.size(), 43u);
    EXPECT_EQ(*numbers.begin(), 10001);
    EXPECT_EQ(*numbers.rbegin(), 10063);
    EXPECT_EQ(UICommandName(UICommands::OpenTurnTable), "OpenTurnTable");
    EXPECT_EQ(static_cast<int>(UICommands::LoadingProgress), 10044);
    // The numbers have gaps: 10001 to 10063 has room for 63 values but only 43 are used. 10003 is
    // one of the free ones and has no name.
    EXPECT_EQ(UICommandName(static_cast<UICommands>(10003)), "");
}

TEST_F(Registry, HandlersRunInRegistrationOrderAndCountIsReadAgain) {
    std::vector<std::string> calls;
    // Registering from inside a handler makes the list grow while it is being walked, so the
    // dispatch must not rely on a count taken at its start.
    UICommandRegistry::Register(UICommands::RefreshAllFruitNum, [&](const UIArgs&) {
        calls.push_back("topbar");
        // Registered during dispatch: runs in this same pass.
        UICommandRegistry::Register(UICommands::RefreshAllFruitNum,
                                    [&](const UIArgs&) { calls.push_back("late"); });
    });
    UICommandRegistry::Register(UICommands::RefreshAllFruitNum, [&](const UIArgs&) { calls.push_back("fruit"); });
    const auto redeem = UICommandRegistry::Register(UICommands::RefreshAllFruitNum,
                                                    [&](const UIArgs&) { calls.push_back("redeem"); });
    UICommandRegistry::Call(UICommands::RefreshAllFruitNum, {std::string("3")});
    EXPECT_EQ(calls, (std::vector<std::string>{"topbar", "fruit", "redeem", "late"}));

    calls.clear();
    // The handle removes just this handler; the other two and the "late" one added by the first
    // call stay.
    UICommandRegistry::Unregister(UICommands::RefreshAllFruitNum, redeem);
    UICommandRegistry::Call(UICommands::OpenMenu);  // nobody listens: nothing happens
    UICommandRegistry::Call(UICommands::RefreshAllFruitNum, {});
    // topbar (which adds one more "late"), fruit, late, and the late added in this pass.
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "topbar");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "redeem"), 0);
}

TEST_F(Registry, ObserverSeesEveryCommandEvenWithoutHandlers) {
    std::vector<int> seen;
    UICommandRegistry::SetObserver([&](UICommands c) { seen.push_back(static_cast<int>(c)); });
    UICommandRegistry::Call(UICommands::OpenTurnTable);
    UICommandRegistry::Call(UICommands::ShowNotice, {std::string("hi")});
    // Taken off before seen goes out of scope, since the observer holds a reference to it.
    UICommandRegistry::SetObserver(nullptr);
    EXPECT_EQ(seen, (std::vector<int>{10036, 10017}));
}

TEST(UIArgs, TypedReadsConvertSafelyAndReportTheCommandAndPosition) {
    std::vector<std::string> errors;
    const int sink = common::Log::AddSink([&](common::LogLevel l, std::string_view m) {
        if (l == common::LogLevel::Error) errors.emplace_back(m);
    });
    // The reads below depend on these positions: 0 enum, 1 float, 2 int, 3 string, 4 string
    // literal, 5 bool.
    UIArgs args{Kind::chip, 120.5f, 2, std::string("x"), "c-text", true};
    // Without this the arguments would not know which command to name in an error.
    args.SetCommand(UICommands::RefreshHUDTopBar);

    Kind kind{};
    float f = 0;
    double d = 0;
    int i = 0;
    std::string s;
    bool b = false;
    EXPECT_TRUE(args.Read(0, kind));
    EXPECT_EQ(kind, Kind::chip);
    EXPECT_TRUE(args.Read(1, f));
    EXPECT_FLOAT_EQ(f, 120.5f);
    EXPECT_TRUE(args.Read(2, f));  // int where a float is expected
    EXPECT_FLOAT_EQ(f, 2.0f);
    EXPECT_TRUE(args.Read(1, d));
    EXPECT_TRUE(args.Read(3, s));
    // A string literal reads back as a std::string, just like a real one.
    EXPECT_TRUE(args.Read(4, s));
    EXPECT_EQ(s, "c-text");
    EXPECT_TRUE(args.Read(5, b));
    EXPECT_TRUE(errors.empty());

    // Reading 120.5 as an int would lose the fraction, so it is refused, while the int at position
    // 2 was accepted as a float above.
    EXPECT_FALSE(args.Read(1, i));  // a float never reads as an int
    EXPECT_FALSE(args.Read(3, f));
    EXPECT_FALSE(args.Read(2, b));
    EXPECT_FALSE(args.Read(9, s));
    EXPECT_FALSE(args.Get<UIAction>(0).has_value());
    EXPECT_FALSE(args.Is<int>(1));
    common::Log::RemoveSink(sink);
    // The four failed reads and the failed Get log one error each; Is only asks and logs nothing.
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[0], "UI command RefreshHUDTopBar (10002): argument 1 is not a whole number; the handler ignores this command");
    // The fourth failure is the read at position 9, beyond the six arguments, and it is reported
    // as missing and not as a wrong type.
    EXPECT_NE(errors[3].find("argument 9 is missing"), std::string::npos);
}
