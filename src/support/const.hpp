// Build constants.
#pragma once

namespace support {

struct Const {
    static constexpr const char* BOUND_ID = "";
    static constexpr const char* VERSON_CODE = "";
};

}  // namespace support
