// Documents no reader of outside JSON may crash, hang or overflow the stack
// on: numbers beyond a double, nesting far past the bound, broken text.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

inline std::vector<std::string> HostileJson() {
    return {
        "1e999",
        "3333E33335",
        R"({"a": [-1e999]})",
        std::string(5000, '['),
        std::string(300, '[') + std::string(300, ']'),
        R"({"a":{"a":{"a":{"a":1e400}}}})",
        R"({"a": )",
        "",
        "\xff\xfe",
    };
}

}  // namespace testing_support
