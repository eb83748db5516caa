// URL-encoded forms and query texts as the game and the general backend send
// them: "k=v&k2=v2", with %XX escapes and "+" for a space decoded. A key given
// twice keeps its first value.
#pragma once

#include <string>
#include <string_view>

#include "common/request_signature.hpp"

namespace server {

common::RequestArgs ParseForm(std::string_view text);
std::string UrlDecode(std::string_view text);
std::string UrlEncode(std::string_view text);

}  // namespace server
