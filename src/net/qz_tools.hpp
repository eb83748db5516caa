// QzTools: the signing text of request arguments and the two digests the
// channel offers. Joining and SHA-1 are the ones the backend checks (shared
// in common/), so the two sides cannot drift apart.
#pragma once

#include <string>
#include <string_view>

#include "common/request_signature.hpp"

namespace net {

class QzTools {
public:
    // key=value pairs in key order joined by "&", nothing escaped; "" for none.
    static std::string AppendAllArgs(const common::RequestArgs& args);
    // 40 upper-case hex digits of the UTF-8 bytes (callers lower-case it).
    static std::string Sha1(std::string_view str);
    // 32 upper-case hex digits.
    static std::string Md5(std::string_view str);
};

}  // namespace net
