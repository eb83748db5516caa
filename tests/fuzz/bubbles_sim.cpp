// Whole bubbles-sim scenarios: they run or end in one error line.
#include <sstream>

#include "bubbles_sim_runner.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    fuzz::Quiet();
    std::ostringstream out;
    const int status = BubblesSim::RunScenario(fuzz::Text(data, size), out);
    fuzz::Require(status == 0 || status == 1, "status is 0 or 1");
    if (status == 1) fuzz::Require(out.str().find("{\"error\": ") != std::string::npos, "an error is printed");
    return 0;
}
