/*
 * Joins request arguments into text and hashes that text, together with the authorization and the
 * signing key, into a signature. Signing a request and the cash-out signature share
 * RequestSignature, while the login report has its own field order. Any change in order or
 * separators changes the digest, so both ends must change together.
 */
#include "common/request_signature.hpp"

#include "common/sha1.hpp"

namespace common {

std::string AppendAllArgs(const RequestArgs& args) {
    std::string text;
    for (const auto& [key, value] : args) {
        // Each pair adds at least "=", so empty text means that no pair has been written yet.
        if (!text.empty()) text.push_back('&');
        text += key;
        text.push_back('=');
        text += value;
    }
    return text;
}

std::string RequestSignature(std::string_view authorization, const RequestArgs& args,
                             std::string_view signingKey) {
    std::string text(authorization);
    // A flag is needed here because the text may already hold the authorization; testing for empty
    // text would put "&" before the first pair.
    bool first = true;
    for (const auto& [key, value] : args) {
        if (key == kSignatureArg) continue;
        if (!first) text.push_back('&');
        first = false;
        text += key;
        text.push_back('=');
        text += value;
    }
    text += signingKey;
    return Sha1Hex(text, HexCase::Lower);
}

void SignRequestArgs(RequestArgs& args, std::string_view authorization,
                     std::string_view signingKey) {
    // An existing signature is kept even if other arguments have changed since it was made.
    if (args.count(std::string(kSignatureArg))) return;
    args.emplace(std::string(kSignatureArg), RequestSignature(authorization, args, signingKey));
}

std::string LoginReportSignature(std::string_view udid, std::string_view timestamp,
                                 std::string_view signingKey) {
    std::string text(udid);
    text += signingKey;
    text += timestamp;
    return Sha1Hex(text, HexCase::Lower);
}

std::string CashoutSignature(std::string_view authorization, std::string_view userId,
                             std::string_view timestamp, std::string_view signingKey) {
    // The map puts timestamp before user_id, whatever order they are listed in here.
    RequestArgs args{{"timestamp", std::string(timestamp)}, {"user_id", std::string(userId)}};
    return RequestSignature(authorization, args, signingKey);
}

bool SignaturesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Differences gather over the whole length, with no early exit at the first unequal byte.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool IsValidSigningKey(std::string_view key) {
    if (key.size() != 32) return false;
    for (char c : key) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

}  // namespace common
