#include "common/log_excerpt.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LogExcerpt, LongTextIsCutAtAWholeCharacterAndSaysHowLongItWas) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const std::string ni = "\xE4\xBD\xA0";  // one character, three bytes
    const Case cases[] = {
        {"short", 5, "short"},
        {"abcdefgh", 3, "abc\xE2\x80\xA6 (8 bytes in all)"},
        // The limit falls inside the character: it is left out whole.
        {"ab" + ni + "cd", 4, "ab\xE2\x80\xA6 (7 bytes in all)"},
        {"ab" + ni + "cd", 5, "ab" + ni + "\xE2\x80\xA6 (7 bytes in all)"},
    };
    for (const Case& c : cases) EXPECT_EQ(common::LogExcerpt(c.text, c.limit), c.expected) << c.text;
    EXPECT_EQ(common::LogExcerpt(std::string(1 << 20, 'x')).size(),
              common::kLogExcerptBytes + std::string("\xE2\x80\xA6 (1048576 bytes in all)").size());
}

}  // namespace
