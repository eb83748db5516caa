#include <gtest/gtest.h>

#include <utility>

#include "common/json.hpp"
#include "common/number_format.hpp"
#include "common/text_format.hpp"

using namespace common;

TEST(NumberFormat, ThousandsMoneyAndTheGeneralFloatForm) {
    struct Case {
        double value;
        const char* n0;
        const char* money;
        const char* dollars;
    };
    const Case cases[] = {
        {0, "0", "0", "$0.00"},
        {999.5, "1,000", "999.5", "$999.50"},
        {1234567.0, "1,234,567", "1234567", "$1,234,567.00"},
        {-1234.5, "-1,235", "-1234.5", "-$1,234.50"},
        {0.125, "0", "0.13", "$0.13"},
        {2.0, "2", "2", "$2.00"},
        {0.07, "0", "0.07", "$0.07"},
        {-0.001, "0", "0", "$0.00"},
        {100, "100", "100", "$100.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatN0(c.value), c.n0) << c.value;
        EXPECT_EQ(FormatMoney(c.value), c.money) << c.value;
        EXPECT_EQ(FormatDollars(c.value), c.dollars) << c.value;
    }
    const std::pair<float, const char*> floats[] = {
        {0.1f, "0.1"},          {3.0f, "3"},          {100000.0f, "100000"}, {1234567.0f, "1234567"},
        {9999999.0f, "9999999"}, {1e7f, "1e+07"},     {0.1f + 0.2f, "0.3"},  {130.0f, "130"},
        {0.01f, "0.01"},        {-2.5f, "-2.5"},      {1.2345678f, "1.234568"}, {0.0001f, "0.0001"},
    };
    for (const auto& [value, text] : floats) EXPECT_EQ(FloatText(value), text) << text;
    EXPECT_EQ(FormatFixed(1.005, 2), "1.01");
}

TEST(TextFormat, FillsNumberedPlaceholders) {
    EXPECT_EQ(Format("{0}{1:D2}:{2:D2}", "Next ball ", 4, 7), "Next ball 04:07");
    EXPECT_EQ(Format("Need {0:N0} coins", 12500), "Need 12,500 coins");
    EXPECT_EQ(Format("${0:0.##}", 1.5f), "$1.5");
    EXPECT_EQ(Format("{1} and {0}", "a", "b"), "b and a");
    // An index with no argument stays in the text.
    EXPECT_EQ(Format("{{literal}} {3}", 1), "{literal} {3}");
    EXPECT_EQ(Format("unclosed {0", 1), "unclosed {0");
}

TEST(Json, TextFormOfEachKind) {
    EXPECT_EQ(TextForm(Json("abc")), "abc");
    EXPECT_EQ(TextForm(Json(42)), "42");
    EXPECT_EQ(TextForm(Json(0.5)), "0.5");
    EXPECT_EQ(TextForm(Json(true)), "true");
    EXPECT_EQ(TextForm(Json()), "");
    EXPECT_EQ(TextForm(Json::parse(R"({"b":1,"a":2})")), R"({"b":1,"a":2})");
    Json out;
    std::string why;
    EXPECT_FALSE(TryParseJson("{\"a\":", out, &why));
    EXPECT_FALSE(why.empty());
}
