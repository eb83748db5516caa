#include "common/reply_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using common::Json;

TEST(ReplyNumber, OnlyFiniteFiguresWithinTheirRangeAreTaken) {
    struct Case {
        Json value;
        bool finite;  // ReadFinite takes it
        bool amount;  // ReadAmount takes it (0 to a trillion)
    };
    const Case cases[] = {
        {12.5, true, true},
        {"12.5", true, true},
        {"1e3", true, true},
        {0, true, true},
        {-3, true, false},
        {"-0.01", true, false},
        {1e12, true, true},
        {1e13, true, false},
        {"1e39", true, false},   // finite as a double, infinite as a float
        {"1e400", false, false},
        {"nan", false, false},
        {"NaN", false, false},
        {"inf", false, false},
        {"-Infinity", false, false},
        {"0x10", false, false},
        {" 5", false, false},
        {"5 coins", false, false},
        {"", false, false},
        {true, false, false},
        {nullptr, false, false},
        {Json::array({1}), false, false},
        {Json::object(), false, false},
        {std::numeric_limits<double>::quiet_NaN(), false, false},  // what a lenient reader may hand on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(common::ReadFinite(c.value).has_value(), c.finite);
        EXPECT_EQ(common::ReadAmount(c.value).has_value(), c.amount);
    }
    EXPECT_EQ(*common::ReadFinite(Json("-2.5")), -2.5);
    EXPECT_FALSE(common::ReadInRange(Json(7), 0, 6));
    EXPECT_EQ(*common::ReadInRange(Json(6), 0, 6), 6);
}
