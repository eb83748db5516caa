/*
 * Builds the JSON envelope for successes and refusals, and reads one back into a ReplyEnvelope.
 * Reading goes from syntax to object shape to single keys, and "code" comes early because it
 * decides which of the other keys are required. The first failed check ends the parse with an
 * empty optional and, if the caller passed an error string, one message.
 */
#include "common/reply_envelope.hpp"

#include <charconv>
#include <limits>

namespace common {
namespace {

// Parses into 64 bits and then checks the int range, so 3000000000 is refused and not wrapped. The
// whole text must be used up: "", "12x" and "1.0" all fail, and out is left unchanged.
bool ParseInt32(const std::string& text, int& out) {
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return false;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(value);
    return true;
}

bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

Json MakeSuccessReply(Json data, Json tag, std::int64_t serverTime) {
    Json reply = Json::object();
    reply["code"] = 0;
    reply["message"] = "";
    reply["data"] = std::move(data);
    // A tag of another kind, such as null, is replaced by an empty object, so readers can look up
    // keys in it.
    reply["tag"] = tag.is_object() ? std::move(tag) : Json::object();
    reply["time"] = serverTime;
    return reply;
}

Json MakeRefusalReply(int code, std::string_view message, Json tag, std::int64_t serverTime) {
    Json reply = Json::object();
    reply["code"] = code;
    reply["message"] = std::string(message);
    reply["data"] = nullptr;
    reply["tag"] = tag.is_object() ? std::move(tag) : Json::object();
    reply["time"] = serverTime;
    return reply;
}

std::optional<ReplyEnvelope> ParseReplyEnvelope(std::string_view body, ReplyForm form,
                                                std::string* error) {
    Json json;
    std::string parseError;
    if (!TryParseJson(body, json, &parseError)) {
        Fail(error, "reply is not JSON: " + parseError);
        return std::nullopt;
    }
    if (!json.is_object()) {
        Fail(error, "reply is not a JSON object");
        return std::nullopt;
    }
    // Tests only that the key is present; a key holding null passes. The pointer refers into the
    // local json, which is why the values are copied into the reply before returning.
    auto need = [&](const char* key) -> const Json* {
        auto it = json.find(key);
        if (it == json.end()) {
            Fail(error, std::string("reply has no \"") + key + "\"");
            return nullptr;
        }
        return &*it;
    };

    ReplyEnvelope reply;
    const Json* code = need("code");
    if (!code) return std::nullopt;
    if (!ParseInt32(TextForm(*code), reply.code)) {
        Fail(error, "reply \"code\" is not a whole number: " + TextForm(*code));
        return std::nullopt;
    }
    const Json* time = need("time");
    if (!time) return std::nullopt;
    reply.time = TextForm(*time);

    // A refusal leaves data at its default and a success leaves message empty, even if the body
    // carries them.
    bool success = reply.code == 0;
    if (success) {
        const Json* data = need("data");
        if (!data) return std::nullopt;
        reply.data = *data;
    } else {
        const Json* message = need("message");
        if (!message) return std::nullopt;
        reply.message = TextForm(*message);
    }
    // A refused GET skips this check, so its tag stays the default empty object even when the body
    // holds one.
    if (form == ReplyForm::Post || success) {
        const Json* tag = need("tag");
        if (!tag) return std::nullopt;
        reply.tag = *tag;
    }
    return reply;
}

}  // namespace common
