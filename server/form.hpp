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

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF). Every text the backends keep from a request is;
// one stored byte sequence that is not would break every reply carrying it.
bool IsValidUtf8(std::string_view text);

// `text` cut to at most `maxBytes`, never inside a character.
std::string ClipUtf8(std::string_view text, std::size_t maxBytes);

// Whether every key and value of `args` is UTF-8.
bool AllUtf8(const common::RequestArgs& args);

}  // namespace server
