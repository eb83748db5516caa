// Amounts in whole millionths: conversions round to the nearest millionth,
// sums stay exact, and nothing out of range slips through as a wrapped number.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "server/micros.hpp"

namespace {

using server::Micros;

TEST(Micros, DecimalTextBecomesTheNearestMillionth) {
    struct Case {
        const char* text;
        bool valid;
        std::int64_t units;
    };
    // Covers signs, missing digits on either side of the point, exponents and the edge of the
    // range. "2e-2" is 0.02 and so 20,000 units. The largest 64-bit value, 9223372036854775807
    // units, is still taken as text, and one unit more is refused, not wrapped.
    const Case cases[] = {
        {"90", true, 90'000'000},
        {"0.01", true, 10'000},
        {".5", true, 500'000},
        {"7.", true, 7'000'000},
        {"+3", true, 3'000'000},
        {"-1.5", true, -1'500'000},
        {"0.070000015", true, 70'000},       // the float sum of seven 0.01s
        {"0.0000005", true, 1},              // halves away from zero
        {"-0.0000005", true, -1},
        {"0.00000049999", true, 0},
        {"0.9999995", true, 1'000'000},
        {"2e-2", true, 20'000},
        {"1.5E3", true, 1'500'000'000},
        {"0e99999", true, 0},
        {"000120.000", true, 120'000'000},
        {"9223372036854.775807", true, std::numeric_limits<std::int64_t>::max()},
        {"9223372036854.775808", false, 0},  // one unit past the range
        {"1e13", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"1.2.3", false, 0},
        {"12abc", false, 0},
        {" 1", false, 0},
        {"1e", false, 0},
        {"1e+-2", false, 0},
        {"nan", false, 0},
    };
    for (const auto& c : cases) {
        // No valid case expects -42, so a Parse that returned true without setting its result
        // would be caught.
        Micros out = Micros::Units(-42);
        EXPECT_EQ(Micros::Parse(c.text, out), c.valid) << '"' << c.text << '"';
        if (c.valid) {
            EXPECT_EQ(out.units, c.units) << '"' << c.text << '"';
        }
    }
}

TEST(Micros, DoublesConvertAsTheyPrintAndSumsDoNotDrift) {
    EXPECT_EQ(Micros::FromDouble(0.07).units, 70'000);
    // As a double this sum is 0.30000000000000004; rounding to the nearest millionth removes the
    // tail.
    EXPECT_EQ(Micros::FromDouble(0.1 + 0.2).units, 300'000);
    EXPECT_EQ(Micros::FromDouble(1234567.891234).units, 1'234'567'891'234);
    // Too small is not out of range: it rounds to zero without an error.
    EXPECT_EQ(Micros::FromDouble(1e-300).units, 0);
    Micros out;
    // TryFromDouble reports a value it can't hold by returning false, while FromDouble throws for
    // one.
    EXPECT_FALSE(Micros::TryFromDouble(std::numeric_limits<double>::quiet_NaN(), out));
    EXPECT_FALSE(Micros::TryFromDouble(std::numeric_limits<double>::infinity(), out));
    EXPECT_THROW(Micros::FromDouble(1e300), std::range_error);

    Micros sum;
    // Adds 10,000 units a thousand times, exactly 10,000,000. The same sum in doubles would end
    // slightly off 10.
    for (int i = 0; i < 1000; ++i) sum += Micros::FromDouble(0.01);
    EXPECT_EQ(sum, Micros::Whole(10));
    EXPECT_EQ(sum.ToDouble(), 10.0);
    EXPECT_EQ(Micros::Units(70'000).ToDouble(), 0.07);
}

TEST(Micros, TextIsExactAndOverflowThrows) {
    // Trailing zeros are dropped, and the point goes with them when nothing follows it.
    EXPECT_EQ(Micros::Units(10'000).Text(), "0.01");
    EXPECT_EQ(Micros::Whole(90).Text(), "90");
    EXPECT_EQ(Micros::Units(-1'500'000).Text(), "-1.5");
    // The lowest 64-bit value has no positive counterpart, so text made by negating it first would
    // overflow.
    EXPECT_EQ(Micros::Units(std::numeric_limits<std::int64_t>::min()).Text(), "-9223372036854.775808");
    // Cut, not rounded: 2.999999 gives 2.
    EXPECT_EQ(Micros::Units(2'999'999).WholePart(), 2);

    Micros top = Micros::Units(std::numeric_limits<std::int64_t>::max());
    // Addition, subtraction and multiplication each check the range and throw where plain integers
    // would overflow.
    EXPECT_THROW(top += Micros::Units(1), std::overflow_error);
    EXPECT_THROW(Micros::Units(std::numeric_limits<std::int64_t>::min()) - Micros::Units(1), std::overflow_error);
    EXPECT_THROW(top.Times(2), std::overflow_error);
    EXPECT_EQ(Micros::Units(10'000).Times(7), Micros::Units(70'000));
}

}  // namespace
