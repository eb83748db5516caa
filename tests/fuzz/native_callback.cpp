// Messages from the native library: parsed or ignored, then handled, never a
// crash whatever the library sends.
#include "fuzz_support.hpp"
#include "platform/qz_utils.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    fuzz::Quiet();
    const std::string message(fuzz::Text(data, size));
    std::string why;
    if (!platform::QzUtils::ParseCallbackMessage(message, &why)) fuzz::Require(!why.empty(), "a refusal says why");
    platform::QzUtils::Native_Callback(message);
    return 0;
}
