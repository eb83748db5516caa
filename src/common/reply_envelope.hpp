// The JSON envelope of every game-backend reply:
//   {"code": 0, "message": "", "data": ..., "tag": {...}, "time": 1700000000}
// "code" 0 is success; any other code is a refusal whose "message" says why.
// "time" is the backend's clock in Unix seconds (the ball-energy timer runs on
// it) and "tag" carries push tags and the advert refills left today.
//
// Reading follows what the game needs of a reply: "code" and "time" always,
// "message" on a refusal, "data" on success, and "tag" always for a POST but
// only on success for a GET. A body that is not an object, or lacks one of
// those keys, is no reply at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace common {

struct ReplyEnvelope {
    int code = 0;
    std::string message;        // refusals only
    Json data;                  // successes only
    Json tag = Json::object();
    std::string time;           // text form of "time"
};

enum class ReplyForm { Get, Post };

// Writes a success or a refusal; the body always holds all five keys.
Json MakeSuccessReply(Json data, Json tag, std::int64_t serverTime);
Json MakeRefusalReply(int code, std::string_view message, Json tag, std::int64_t serverTime);

std::optional<ReplyEnvelope> ParseReplyEnvelope(std::string_view body, ReplyForm form,
                                                std::string* error = nullptr);

}  // namespace common
