// The signing rule that the game and its backend must agree on byte for byte.
//
//  - Joining: the arguments sorted by key (plain byte order, which is what the
//    game's keys - lower-case letters, digits and "_" - sort to), written as
//    key "=" value pairs joined by "&". Nothing is escaped; no arguments give "".
//  - Request signature: lower-case hex SHA-1 of
//        authorization + joined arguments (without "signature") + signing key
//    where authorization is the "Authorization" value the request travels with
//    (empty for the version check and the guest login).
//  - Login report: lower-case hex SHA-1 of udid + signing key + timestamp.
//  - Cash-out page: the request rule over the two pairs timestamp and user_id.
//
// The signing key is 32 ASCII letters and digits, a deployment setting.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace common {

// Request arguments by key; std::map keeps them in the byte order the
// joining rule sorts by.
using RequestArgs = std::map<std::string, std::string>;

inline constexpr std::string_view kSignatureArg = "signature";

std::string AppendAllArgs(const RequestArgs& args);

// The signature of `args` (any "signature" entry is left out of the text).
std::string RequestSignature(std::string_view authorization, const RequestArgs& args,
                             std::string_view signingKey);

// Adds "signature" unless it is already there (a resend keeps its first one,
// and the login report brings its own).
void SignRequestArgs(RequestArgs& args, std::string_view authorization,
                     std::string_view signingKey);

std::string LoginReportSignature(std::string_view udid, std::string_view timestamp,
                                 std::string_view signingKey);

std::string CashoutSignature(std::string_view authorization, std::string_view userId,
                             std::string_view timestamp, std::string_view signingKey);

// Compares two signatures without leaking where they first differ.
bool SignaturesEqual(std::string_view a, std::string_view b);

// True for a usable signing key: exactly 32 ASCII letters and digits.
bool IsValidSigningKey(std::string_view key);

}  // namespace common
