// A backend reply body, as the game reads every reply: refused or read,
// never a crash.
#include "common/reply_envelope.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    for (common::ReplyForm form : {common::ReplyForm::Get, common::ReplyForm::Post}) {
        std::string error;
        const auto reply = common::ParseReplyEnvelope(fuzz::Text(data, size), form, &error);
        fuzz::Require(reply.has_value() || !error.empty(), "an unreadable reply says why");
        if (reply) (void)common::TextForm(reply->data);
    }
    return 0;
}
