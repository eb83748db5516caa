// Text from outside (a reply body, a value a backend sent) cut to a length a
// log line can carry. A 4 MB body logged on every retry would make the log
// grow by hundreds of megabytes; its first 16 KB say what went wrong just as
// well. The cut never splits a UTF-8 sequence, and the tail says how much
// was left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

inline constexpr std::size_t kLogExcerptBytes = 16 * 1024;

// `text` itself when it is at most `limit` bytes, else its first `limit`
// bytes (less the last, unfinished UTF-8 sequence) and
// "… (N bytes in all)".
std::string LogExcerpt(std::string_view text, std::size_t limit = kLogExcerptBytes);

}  // namespace common
