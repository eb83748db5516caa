// The pieces both sides of the wire must agree on byte for byte.
#include <gtest/gtest.h>

#include "common/reply_envelope.hpp"
#include "common/request_signature.hpp"
#include "common/sha1.hpp"

namespace {

TEST(Sha1, MatchesPublishedDigests) {
    struct Case {
        std::string input;
        const char* digest;
    };
    // The cases cover an input with no bytes, a short one, one that spills its padding into a
    // second block, and one spanning many blocks.
    const Case cases[] = {
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        // 56 bytes: the padding no longer fits, so the tail takes two blocks.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    // Upper case is the default. A failure prints the input's length, as one input is a million
    // characters long.
    for (const auto& c : cases) EXPECT_EQ(common::Sha1Hex(c.input), c.digest) << c.input.size();
    EXPECT_EQ(common::Sha1Hex("abc", common::HexCase::Lower), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(RequestSignature, JoinsSortedPairsUnescaped) {
    // The pairs are listed out of order to show the sorting by name. The space and the ampersand
    // in "d e&v" go in raw, because the signed text is not a URL.
    common::RequestArgs args{{"version", "3"}, {"udid", "d e&v"}, {"bundle_id", "com.x"}, {"timestamp", "17"}};
    EXPECT_EQ(common::AppendAllArgs(args), "bundle_id=com.x&timestamp=17&udid=d e&v&version=3");
    EXPECT_EQ(common::AppendAllArgs({}), "");
}

TEST(RequestSignature, SignsAuthorizationArgsAndKeyWithoutItself) {
    const std::string key = "K0123456789abcdefghijklmnopqrstu";
    common::RequestArgs args{{"b", "2"}, {"a", "1"}};
    // The signed text is the authorization, the sorted pairs and the key, with no separator
    // between the three parts.
    std::string expected = common::Sha1Hex("tokena=1&b=2" + key, common::HexCase::Lower);
    EXPECT_EQ(common::RequestSignature("token", args, key), expected);

    // This stores the result in args under "signature", so the same args can be passed on to be
    // sent.
    common::SignRequestArgs(args, "token", key);
    EXPECT_EQ(args.at("signature"), expected);
    // Signing again (a resend) keeps the first signature, and it never covers itself.
    common::SignRequestArgs(args, "other", key);
    // Signing with "other" would give a different digest, so equality shows that the existing
    // entry was left alone.
    EXPECT_EQ(args.at("signature"), expected);
    // args now holds a signature entry, yet the digest matches the one made without it, so the
    // entry is skipped when joining.
    EXPECT_EQ(common::RequestSignature("token", args, key), expected);

    // With no authorization and no arguments, only the key is hashed.
    EXPECT_EQ(common::RequestSignature("", {}, key), common::Sha1Hex(key, common::HexCase::Lower));
}

TEST(RequestSignature, LoginReportAndCashoutForms) {
    const std::string key = "K0123456789abcdefghijklmnopqrstu";
    // Here the key sits in the middle, between the two values, and no argument names are signed.
    EXPECT_EQ(common::LoginReportSignature("dev1", "1700", key),
              common::Sha1Hex("dev1" + key + "1700", common::HexCase::Lower));
    // The timestamp pair comes before user_id because names are sorted, although the values are
    // passed the other way round.
    EXPECT_EQ(common::CashoutSignature("tok", "42", "1700", key),
              common::Sha1Hex("toktimestamp=1700&user_id=42" + key, common::HexCase::Lower));
}

TEST(RequestSignature, KeyMustBe32LettersAndDigits) {
    EXPECT_TRUE(common::IsValidSigningKey("K0123456789abcdefghijklmnopqrstu"));
    EXPECT_FALSE(common::IsValidSigningKey("short"));
    // This key also has 32 characters, so only the final dash can cause the refusal.
    EXPECT_FALSE(common::IsValidSigningKey("K0123456789abcdefghijklmnopqrst-"));
    EXPECT_TRUE(common::SignaturesEqual("abc", "abc"));
    EXPECT_FALSE(common::SignaturesEqual("abc", "abd"));
    // A matching prefix is not enough; the lengths must agree too.
    EXPECT_FALSE(common::SignaturesEqual("abc", "ab"));
}

TEST(ReplyEnvelope, WritesAllKeysAndReadsThemBack) {
    common::Json ok = common::MakeSuccessReply({{"x", 1}}, {{"opportunity_ad_healthy", 3}}, 1700);
    auto parsed = common::ParseReplyEnvelope(ok.dump(), common::ReplyForm::Post);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->code, 0);
    EXPECT_EQ(parsed->data["x"], 1);
    EXPECT_EQ(parsed->tag["opportunity_ad_healthy"], 3);
    // The time went in as the number 1700 and is read back as text.
    EXPECT_EQ(parsed->time, "1700");

    // A refusal carries null data and still parses; the caller learns of it from the code, not
    // from a failed parse.
    common::Json refused = common::MakeRefusalReply(1001, "bad", nullptr, 1700);
    parsed = common::ParseReplyEnvelope(refused.dump(), common::ReplyForm::Get);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->code, 1001);
    EXPECT_EQ(parsed->message, "bad");
}

TEST(ReplyEnvelope, RefusesBodiesThatLackWhatTheFormReads) {
    struct Case {
        const char* body;
        common::ReplyForm form;
        bool readable;
    };
    // The first row shows that code and time may be text or numbers, and that a null data member
    // counts as present. A code such as "x", which is not a number, makes the body unreadable.
    const Case cases[] = {
        {R"({"code":"0","data":null,"tag":{},"time":"5"})", common::ReplyForm::Post, true},
        {R"({"code":1001,"message":"m","time":5})", common::ReplyForm::Get, true},   // GET refusal: no tag needed
        {R"({"code":1001,"message":"m","time":5})", common::ReplyForm::Post, false}, // POST always reads tag
        {R"({"code":0,"tag":{},"time":5})", common::ReplyForm::Post, false},         // success needs data
        {R"({"code":0,"data":1,"tag":{}})", common::ReplyForm::Post, false},         // time always
        {R"({"code":"x","data":1,"tag":{},"time":1})", common::ReplyForm::Post, false},
        {R"([1,2])", common::ReplyForm::Post, false},
        {"not json", common::ReplyForm::Get, false},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(common::ParseReplyEnvelope(c.body, c.form, &error).has_value(), c.readable) << c.body;
        if (!c.readable) {
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
