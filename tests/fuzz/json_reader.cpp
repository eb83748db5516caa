// The JSON reader behind every file and reply: never throws, never recurses
// past its bound, and what it reads writes back to the same document.
#include "common/json.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    common::Json doc;
    std::string why;
    if (!common::TryParseJson(fuzz::Text(data, size), doc, &why)) {
        fuzz::Require(!why.empty(), "a refusal gives a reason");
        return 0;
    }
    const std::string text = doc.dump(-1, ' ', false, common::Json::error_handler_t::replace);
    common::Json again;
    if (text.find("\xef\xbf\xbd") == std::string::npos) {
        fuzz::Require(common::TryParseJson(text, again, &why), "what was read writes back readable");
        fuzz::Require(again == doc, "a document reads back equal");
    }
    (void)common::TextForm(doc);
    return 0;
}
