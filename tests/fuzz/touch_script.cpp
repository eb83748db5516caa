// Touch scripts for headless runs: read or refused with a reason.
#include "engine/input/input_script.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    fuzz::Quiet();
    engine::InputScript script;
    std::string error;
    if (!script.Parse(std::string(fuzz::Text(data, size)), error))
        fuzz::Require(!error.empty(), "a refused script says why");
    return 0;
}
