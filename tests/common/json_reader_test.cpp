/*
 * Checks how TryParseJson treats documents from outside: what it refuses, what it reports and what
 * it leaves in the target. Refusals are tested with the shared list of hostile texts, which also
 * goes through ParseReplyEnvelope. The accepting tests check member order and repeated keys, in
 * small objects and in large ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/hostile_json.hpp"
#include "common/json.hpp"
#include "common/reply_envelope.hpp"

using common::Json;
using common::TryParseJson;

namespace {

std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReader, RefusesHostileDocumentsWithAReason) {
    for (const std::string& text : testing_support::HostileJson()) {
        // A fresh marker for each document, so that even a partial write before the refusal shows
        // in the comparison below.
        Json out = "untouched";
        std::string why;
        EXPECT_FALSE(TryParseJson(text, out, &why)) << text.substr(0, 40);
        EXPECT_FALSE(why.empty()) << text.substr(0, 40);
        EXPECT_EQ(out, "untouched") << "a refused document leaves the target as it was";
        // A backend that sends such a body gets the unreadable-reply path.
        std::string replyError;
        EXPECT_FALSE(common::ParseReplyEnvelope(text, common::ReplyForm::Post, &replyError));
        // rfind with position 0 matches only at the start, so this is a prefix check.
        EXPECT_EQ(replyError.rfind("reply is not JSON: ", 0), 0u) << replyError;
    }
    std::string why;
    Json out;
    EXPECT_FALSE(TryParseJson("[1e999]", out, &why));
    EXPECT_NE(why.find("1e999"), std::string::npos) << why;
    EXPECT_EQ(why.find("json.exception"), std::string::npos) << "no library tag in what players see: " << why;
}

TEST(JsonReader, NestingIsBoundedAtParseTime) {
    Json out;
    std::string why;
    // The bound is inclusive: depth kMaxJsonDepth parses and one level more fails. The message
    // checked below ties the constant to 256.
    EXPECT_TRUE(TryParseJson(Nested(common::kMaxJsonDepth), out, &why)) << why;
    EXPECT_FALSE(TryParseJson(Nested(common::kMaxJsonDepth + 1), out, &why));
    EXPECT_NE(why.find("nested deeper than 256"), std::string::npos) << why;
    std::string deepObject;
    // Objects count towards the bound as arrays do; 300 levels exceed 256.
    for (int i = 0; i < 300; ++i) deepObject += "{\"k\":";
    deepObject += "1" + std::string(300, '}');
    EXPECT_FALSE(TryParseJson(deepObject, out, &why));
    EXPECT_NE(why.find("nested deeper"), std::string::npos) << why;
}

TEST(JsonReader, KeepsMemberOrderAndLetsARepeatedKeyReplaceInPlace) {
    Json out;
    ASSERT_TRUE(TryParseJson(R"({"b":1,"a":2,"b":3})", out));
    EXPECT_EQ(out.dump(), R"({"b":3,"a":2})");

    // The same past the size where members are found by a hashed index.
    std::string text = "{";
    for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += R"("k7":"again","last":[{"x":1,"x":2}]})";
    ASSERT_TRUE(TryParseJson(text, out));
    // k0 to k39 make 40 members and "last" is the 41st; the repeated k7 adds none.
    ASSERT_EQ(out.size(), 41u);
    EXPECT_EQ(out.begin().key(), "k0");
    EXPECT_EQ(out["k7"], "again");
    EXPECT_EQ(std::next(out.begin(), 7).key(), "k7");
    EXPECT_EQ(out["last"].dump(), R"([{"x":2}])");
}

TEST(JsonReader, ReadsAnObjectOfManyKeys) {
    // Before the hashed index this took minutes; its speed is in bench/.
    constexpr int kKeys = 200000;
    std::string text = "{";
    for (int i = 0; i < kKeys; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
    text += "}";
    Json out;
    ASSERT_TRUE(TryParseJson(text, out));
    EXPECT_EQ(out.size(), static_cast<std::size_t>(kKeys));
    // The last member is 199999 only if insertion order is kept. Sorted as text, 99999 would come
    // last.
    EXPECT_EQ(std::prev(out.end()).key(), std::to_string(kKeys - 1));
}

}  // namespace
